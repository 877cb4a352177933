#pragma once
// A host service: the commands "plugin:<id>|<command>" and the page script
// that the framework runs in every page before the page's own scripts.
#include <string>

#include "framework/core/app_context.hpp"
#include "framework/core/dialog_backend.hpp"
#include "framework/core/invoke.hpp"
#include "framework/core/main_thread.hpp"
#include "framework/core/window_host.hpp"
#include "framework/core/workers.hpp"

namespace fw {

struct ServiceEnv {
  const AppContext& context;
  WindowHost& windows;
  DialogBackend& dialogs;
  MainThread& main_thread;
  // File calls run here, off the event loop.
  Workers& workers;
};

// The program's own command handler: returns false when it does not handle
// the command (the channel then answers with the not-found text). Like a
// service, it runs on the event-loop thread and may answer later.
using CommandHandler = std::function<bool(Invoke&, ServiceEnv&)>;

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string id() const = 0;
  virtual std::string page_script() const { return {}; }
  // Runs on the event-loop thread; may answer later from any thread.
  virtual void handle(const std::string& command, Invoke& call, ServiceEnv& env) = 0;
  // Runs once, on the event-loop thread, after the last window has gone and
  // before the process ends: work still in flight is finished or undone here.
  virtual void at_end() {}
};

}  // namespace fw
