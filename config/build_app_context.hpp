#pragma once
#include "framework/core/app_context.hpp"

namespace korvel {

// Assembles the application context from the compiled-in configuration and
// the embedded-file index. Reads nothing from disk; the one route to files on
// disk is the OCR language data of the system's packages.
fw::AppContext build_app_context(fw::AssetIndex assets);

}  // namespace korvel
