#pragma once
// Everything the framework reads while the program runs, built once from the
// compiled-in configuration and never changed afterwards.
#include <functional>
#include <string>
#include <vector>

#include "framework/core/app_config.hpp"
#include "framework/core/asset_index.hpp"
#include "framework/core/file_route.hpp"
#include "framework/core/path_scope.hpp"

namespace fw {

struct AppContext {
  AppIdentity identity;
  BuildSettings build;
  std::vector<WindowDefinition> windows;
  SecuritySettings security;
  AssetIndex assets;
  WindowIcon icon;
  // The user's and the application's folders, as the path service reports them.
  ScopeFolders folders;
  // Grant check of host-service commands: (command id, window label).
  std::function<bool(const std::string&, const std::string&)> command_allowed;
  // Global scopes of the fs and opener services.
  std::function<bool(const std::string&)> path_allowed;
  std::function<bool(const std::string&)> url_allowed;
  // Files outside the embedded index that pages may read, each under its own prefix.
  std::vector<FileRoute> file_routes;
};

}  // namespace fw
