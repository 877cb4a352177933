#pragma once
#include <cstdint>
#include <string>

namespace korvel {

// "0 B" .. "1023 B", then KB, MB, GB with one decimal; the unit is chosen
// from the byte count before rounding, so 1,048,575 bytes show "1024.0 KB".
std::string size_text(std::uint64_t bytes);

}  // namespace korvel
