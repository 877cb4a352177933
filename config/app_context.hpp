#pragma once
#include "framework/core/app_context.hpp"

namespace korvel {

// Assembles the application context from the compiled-in configuration and
// the embedded-file index. Reads nothing from disk.
fw::AppContext build_app_context(fw::AssetIndex assets);

}  // namespace korvel
