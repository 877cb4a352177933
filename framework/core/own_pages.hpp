#pragma once
// The program's own pages: the one origin its windows are served from.
#include <string>
#include <string_view>

#include "framework/core/page_scripts.hpp"

namespace fw {

// "korvel://localhost", the origin of every page the program serves.
const std::string& own_origin();

// True when `address` names a page of the program's own origin. Anything
// else (a file, another host, about:, blob:, data:) is somebody else's.
bool is_own_page(std::string_view address);

}  // namespace fw
