/*
 * Holds the program's permission tables and turns them into the framework's objects. The tables
 * are a per-service list of command names for the main window, the fs scope's allow and deny
 * patterns, and the opener's URL patterns. command_grants expands the service table into full
 * command ids, and the build_ functions wrap the tables in CommandAcl, PathScope and UrlScope.
 * Each table is a function-local static, so it is built once on first use and the returned
 * references stay valid for the rest of the process.
 */
#include "config/grants.hpp"

#include <string_view>

namespace korvel {
namespace {

// One service name with the command names granted under it; the string_views point at string
// literals, so they never dangle.
struct ServiceGrants {
  std::string_view service;
  std::vector<std::string_view> commands;
};

const std::vector<ServiceGrants>& main_window_commands() {
  static const std::vector<ServiceGrants> table = {
      {"fs",
       {"exists", "fstat", "lstat", "mkdir", "open", "read", "read_dir", "read_file",
        "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "seek", "stat",
        "unwatch", "watch", "write", "write_file"}},
      {"dialog", {"confirm", "message", "open", "save"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"window",
       {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
        "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
        "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
        "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
        "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
        "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
        "start_dragging", "theme", "title", "unmaximize"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      // framework_version: the framework's own version, beside the program's.
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "version", "framework_version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
        "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
        "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
        "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"resources", {"close"}},
  };
  return table;
}

}  // namespace

std::vector<fw::CommandGrant> command_grants() {
  std::vector<fw::CommandGrant> grants;
  for (const auto& [service, commands] : main_window_commands()) {
    for (auto command : commands) {
      // Each command becomes one grant for the window label "main": service "fs" and command
      // "read_file" give "plugin:fs|read_file".
      grants.push_back({"plugin:" + std::string(service) + "|" + std::string(command), {"main"}});
    }
  }
  return grants;
}

// The order here is kept as written, since the header promises the patterns in order; PathScope
// receives them together with the resolved folders.
const std::vector<std::string>& fs_scope_allow() {
  static const std::vector<std::string> allow = {
      "$APPCONFIG",     "$APPDATA",          "$APPLOCALDATA", "$APPCACHE",
      "$APPLOG",        "$APPCONFIG",        "$APPCONFIG/**", "$APPDATA",
      "$APPDATA/**",    "$APPLOCALDATA",     "$APPLOCALDATA/**", "$APPCACHE",
      "$APPCACHE/**",   "$APPLOG",           "$APPLOG/**",    "$TEMP/*",
      "$TEMP/**",       "$HOME/**",          "$DESKTOP/**",   "$DOCUMENT/**",
      "$DOWNLOAD/**",   "**",
  };
  return allow;
}

const std::vector<std::string>& fs_scope_deny() {
  // The web view's own data folder.
  static const std::vector<std::string> deny = {"$APPLOCALDATA/EBWebView/**"};
  return deny;
}

const std::vector<std::string>& opener_scope_allow() {
  // Only these four patterns reach the opener scope.
  static const std::vector<std::string> allow = {"mailto:*", "tel:*", "http://*", "https://*"};
  return allow;
}

// A new ACL is built on every call; build_app_context calls this once and shares the result.
fw::CommandAcl build_command_acl() { return fw::CommandAcl(command_grants()); }

fw::PathScope build_fs_scope(const fw::ScopeFolders& folders) {
  // The scope depends on the folders passed in, so the benchmark and the program can build it from
  // different folder sets.
  return fw::PathScope(fs_scope_allow(), fs_scope_deny(), folders);
}

fw::UrlScope build_opener_scope() { return fw::UrlScope(opener_scope_allow()); }

}  // namespace korvel
