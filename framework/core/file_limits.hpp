#pragma once
// The largest file the program reads whole or writes: a page's ArrayBuffer
// holds no more, so nothing the program makes is larger. Bytes beyond it are
// refused before they are mapped, copied or reserved.
#include <cstdint>
#include <string>

namespace fw {

inline constexpr std::uint64_t kLargestFileBytes = std::uint64_t{4} << 30;

inline std::string largest_file_text() { return "4 GiB, the largest file the program handles"; }

}  // namespace fw
