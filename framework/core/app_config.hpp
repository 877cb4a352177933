#pragma once
// The compiled-in configuration the framework reads: identity, windows,
// security settings and the window icon.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw {

struct SemanticVersion {
  int major = 0, minor = 0, patch = 0;
  std::string text() const;
};

// Reads "MAJOR.MINOR.PATCH" with no pre-release or build part.
std::optional<SemanticVersion> parse_semantic_version(const std::string& text);

struct AppIdentity {
  std::string name;
  SemanticVersion version;
  std::string identifier;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct BuildSettings {
  std::string frontend_dist;  // relative to the configuration's folder
  std::string dev_url;        // development builds only
};

struct SecuritySettings {
  std::optional<std::string> content_security_policy;  // none: no header is added
  bool global_api = false;  // no page-side API object beyond the call transport
};

struct WindowDefinition {
  std::string label;
  std::string url;
  std::string title;
  int width = 800;
  int height = 600;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool visible = true;
  bool create = true;
  bool focus = true;
  bool focusable = true;
  bool drag_drop_enabled = true;
  bool shadow = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool visible_on_all_workspaces = false;
  bool use_https_scheme = false;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
  bool browser_extensions_enabled = false;
  bool javascript_disabled = false;
};

struct WindowIcon {
  int width = 0;
  int height = 0;
  const std::uint8_t* rgba = nullptr;  // width * height * 4 bytes, rows from the top
};

}  // namespace fw
