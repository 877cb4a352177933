#pragma once
#include <string>

#include "framework/core/result.hpp"

namespace fw::gtk {

// Opens an address with the desktop's default handler for its scheme.
Status open_with_default_handler(const std::string& url);

}  // namespace fw::gtk
