#pragma once
#include "framework/core/app_builder.hpp"

namespace fw {

// Registers the framework's own services (path, window, app). Called after
// the program has registered its own, so their page scripts run after the
// program's services' scripts.
void register_framework_services(AppBuilder& builder);

}  // namespace fw
