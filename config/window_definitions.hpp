#pragma once
#include <vector>

#include "framework/core/app_config.hpp"

namespace korvel {

// The two windows, in creation order: `main`, then `splashscreen`.
std::vector<fw::WindowDefinition> window_definitions();

}  // namespace korvel
