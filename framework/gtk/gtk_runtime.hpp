#pragma once
#include "framework/core/app_builder.hpp"
#include "framework/core/app_context.hpp"

namespace fw::gtk {

struct RunOptions {
  // Lets a WebDriver session drive the main window's web view.
  bool automation = false;
};

// Creates the configured windows in configuration order, calls the set-up
// step and runs the GTK main loop until the last window has closed.
Status run(AppBuilder& builder, const AppContext& context, RunOptions options);

}  // namespace fw::gtk
