/*
 * Fills one application context from the compiled-in identity, windows, security policy, icon and
 * embedded files. It then wires up the three permission checks and the OCR file route.
 */
#include "config/build_app_context.hpp"

#include <cstdlib>
#include <memory>

#include "config/app_identity.hpp"
#include "config/folders.hpp"
#include "config/grants.hpp"
#include "config/ocr_language_route.hpp"
#include "config/window_definitions.hpp"
#include "config/window_icon.hpp"

namespace korvel {

fw::AppContext build_app_context(fw::AssetIndex assets) {
  fw::AppContext context;
  context.identity = app_identity();
  context.build = build_settings();
  context.windows = window_definitions();
  context.security = security_settings();
  context.assets = std::move(assets);
  context.icon = {kWindowIconSize, kWindowIconSize, kWindowIconRgba};

  // The ACL and both scopes live in shared pointers, so each check lambda holds its own copy of
  // the pointer and keeps its object alive as long as the lambda exists.
  auto acl = std::make_shared<const fw::CommandAcl>(build_command_acl());
  context.folders = app_scope_folders();
  // The fs scope is built from context.folders, so the folders must be resolved before this line.
  auto fs_scope = std::make_shared<const fw::PathScope>(build_fs_scope(context.folders));
  auto opener_scope = std::make_shared<const fw::UrlScope>(build_opener_scope());
  context.command_allowed = [acl](const std::string& id, const std::string& label) {
    return acl->allowed(id, label);
  };
  context.path_allowed = [fs_scope](const std::string& path) { return fs_scope->allowed(path); };
  context.url_allowed = [opener_scope](const std::string& url) { return opener_scope->allowed(url); };
  context.file_routes.push_back(ocr_language_route(std::getenv("TESSDATA_PREFIX")));
  return context;
}

}  // namespace korvel
