/*
 * Supplies fixed answers for host tests: every window action reports success, only the "main"
 * label exists, each dialog answers at once as refused, and posted or run work executes before the
 * call returns.
 */
#pragma once
// A service environment with nothing behind it: windows that do nothing,
// dialogs that are cancelled, and a loop and workers that run work at once.
#include <functional>

#include "framework/core/dialog_backend.hpp"
#include "framework/core/main_thread.hpp"
#include "framework/core/window_host.hpp"
#include "framework/core/workers.hpp"

namespace host_test {

struct QuietWindows : fw::WindowHost {
  // Any other label is reported absent, yet the actions below still report success for it.
  bool exists(const std::string& label) const override { return label == "main"; }
  fw::Status close(const std::string&) override { return fw::ok_status(); }
  fw::Status show(const std::string&) override { return fw::ok_status(); }
  fw::Status focus(const std::string&) override { return fw::ok_status(); }
  fw::Status minimize(const std::string&) override { return fw::ok_status(); }
  fw::Status maximize(const std::string&) override { return fw::ok_status(); }
  fw::Status unmaximize(const std::string&) override { return fw::ok_status(); }
  fw::Status toggle_maximize(const std::string&) override { return fw::ok_status(); }
  fw::Result<bool> is_maximized(const std::string&) const override { return false; }
  fw::Status start_dragging(const std::string&) override { return fw::ok_status(); }
};

struct CancelledDialogs : fw::DialogBackend {
  // done runs before pick returns, with nullopt as the cancelled pick, so a caller sees its
  // continuation run inside its own call.
  void pick(const fw::FileDialogRequest&, std::function<void(std::optional<std::vector<std::string>>)> done) override {
    done(std::nullopt);
  }
  void message(const fw::MessageRequest&, std::function<void()> done) override { done(); }
  void ask(const fw::MessageRequest&, std::function<void(bool)> done) override { done(false); }
};

// One object can serve as both the main thread and the worker pool. Work runs in the calling
// thread in call order, never concurrently.
struct RunAtOnce : fw::MainThread, fw::Workers {
  fw::Status post(std::function<void()> work) override {
    work();
    return fw::ok_status();
  }
  fw::Status run(std::function<void()> job) override {
    job();
    return fw::ok_status();
  }
};

}  // namespace host_test
