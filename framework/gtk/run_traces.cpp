#include "framework/gtk/run_traces.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fw::gtk {

void keep_out_of_recent_files() {
  // Set by the program, this outranks what the desktop's settings say.
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
}

void remove_sandbox_folders() {
  namespace fs = std::filesystem;
  // GLib's runtime folder is the one WebKit uses, cache fallback included.
  const fs::path parent = fs::path(g_get_user_runtime_dir()) / ".flatpak";
  const std::string ours = "webkit-" + std::to_string(::getpid()) + "-";
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    // A link is removed, never followed.
    if (name.rfind(ours, 0) == 0) fs::remove_all(it->path(), ignored);
  }
  // Only an empty folder goes; other programs' folders stay.
  ::rmdir(parent.c_str());
}

}  // namespace fw::gtk
