#include "src/date_text.hpp"

namespace korvel {

std::string date_text(const timespec& time) {
  if (time.tv_sec < 0) return "0";
  long nanos = time.tv_nsec < 0 ? 0 : time.tv_nsec;
  // 128 bits: a file system may store seconds whose milliseconds overflow 64.
  unsigned __int128 ms =
      static_cast<unsigned __int128>(time.tv_sec) * 1000u + static_cast<unsigned>(nanos / 1000000);
  char digits[40];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(ms % 10));
    ms /= 10;
  } while (ms != 0);
  std::string text;
  while (n > 0) text.push_back(digits[--n]);
  return text;
}

}  // namespace korvel
