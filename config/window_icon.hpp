#pragma once
#include <cstdint>

namespace korvel {

// The window icon: 32 x 32 pixels of 8-bit RGBA, rows from the top.
inline constexpr int kWindowIconSize = 32;
extern const std::uint8_t kWindowIconRgba[4096];

}  // namespace korvel
