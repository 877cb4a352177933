/*
 * Answers the pages' window commands: it reads an optional label, defaulting to the calling
 * window, checks that the window exists, then maps each command name to one WindowHost call and
 * turns the resulting Status into JSON null or an error.
 */
#include "framework/services/window_service.hpp"

#include "framework/core/arg_reader.hpp"
#include "framework/scripts/page_script_sources.hpp"

namespace fw {

std::string WindowService::page_script() const {
  return std::string(scripts::window);
}

void WindowService::handle(const std::string& command, Invoke& call, ServiceEnv& env) {
  // Commands without a label act on the calling window.
  ArgReader args(call);
  const std::string label = args.optional_text("label").value_or(call.window_label);
  if (args.failed()) return;
  // Every action command answers JSON null on success, so the page learns only whether it failed.
  auto reply = [&](const Status& status) {
    if (status) {
      call.responder.json("null");
    } else {
      call.responder.error(status.error());
    }
  };
  WindowHost& windows = env.windows;
  // The existence check comes before the command match, so even an unknown command on a missing
  // window is answered "window not found" rather than as unavailable.
  if (!windows.exists(label)) return call.responder.error("window not found: " + label);
  if (command == "minimize") return reply(windows.minimize(label));
  if (command == "maximize") return reply(windows.maximize(label));
  if (command == "unmaximize") return reply(windows.unmaximize(label));
  if (command == "close") return reply(windows.close(label));
  if (command == "start_dragging") return reply(windows.start_dragging(label));
  if (command == "internal_toggle_maximize") return reply(windows.toggle_maximize(label));
  if (command == "is_maximized") {
    auto maximized = windows.is_maximized(label);
    if (!maximized) return call.responder.error(maximized.error());
    return call.responder.json(maximized.value() ? "true" : "false");
  }
  answer_unavailable(call);
}

}  // namespace fw
