/*
 * Registers the framework's path, window and app services with the builder, in that order, each as
 * a new instance the builder takes.
 */
#include "framework/services/framework_services.hpp"

#include "framework/services/app_service.hpp"
#include "framework/services/path_service.hpp"
#include "framework/services/window_service.hpp"

namespace fw {

void register_framework_services(AppBuilder& builder) {
  builder.register_service(std::make_unique<PathService>());
  builder.register_service(std::make_unique<WindowService>());
  builder.register_service(std::make_unique<AppService>());
}

}  // namespace fw
