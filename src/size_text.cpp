#include "src/size_text.hpp"

#include <cmath>
#include <cstdio>

namespace korvel {

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kib = 1ull << 10, mib = 1ull << 20, gib = 1ull << 30;
  if (bytes < kib) return std::to_string(bytes) + " B";
  int shift;
  const char* unit;
  if (bytes < mib) {
    shift = 10, unit = " KB";
  } else if (bytes < gib) {
    shift = 20, unit = " MB";
  } else {
    shift = 30, unit = " GB";
  }
  // Scaling by a power of two is exact; glibc's printf then rounds the
  // double's exact value to nearest, ties to even.
  double quotient = std::ldexp(static_cast<double>(bytes), -shift);
  char text[48];
  std::snprintf(text, sizeof text, "%.1f%s", quotient, unit);
  return text;
}

}  // namespace korvel
