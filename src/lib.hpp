#pragma once
// Start-up of the host: the builder, the context thread, the set-up step and
// the splash hand-over.
#include "framework/core/app_handle.hpp"
#include "framework/core/result.hpp"

#include <string>
#include <vector>

namespace korvel {

struct LaunchOptions {
  // Lets WebKitWebDriver drive the main window (end-to-end tests).
  bool automation = false;
  // Files given on the command line, imported by the page when it starts.
  std::vector<std::string> files;
};

// The only work of the process entry; returns when the last window closed.
[[noreturn]] void run_app(const LaunchOptions& options);

// Called once by the framework after it created the configured windows.
fw::Status startup_setup(fw::AppHandle& app);

// Body of the hand-over thread: waits 4 s, then closes the splash window and
// shows and focuses the main window. Results are ignored.
void splash_handover(fw::WebviewWindow splash, fw::WebviewWindow main);

}  // namespace korvel
