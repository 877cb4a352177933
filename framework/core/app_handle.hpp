#pragma once
// The running application as the set-up step sees it: window look-up by label
// and window requests that may be made from any thread.
#include <memory>
#include <optional>
#include <string>

#include "framework/core/main_thread.hpp"
#include "framework/core/window_host.hpp"

namespace fw {

// A handle to one configured window. Requests are posted to the event-loop
// thread and carried out there in the order they were made.
class WebviewWindow {
 public:
  WebviewWindow(std::string label, WindowHost* host, std::shared_ptr<MainThread> main_thread);
  const std::string& label() const { return label_; }
  Status close() const;
  Status show() const;
  Status set_focus() const;

 private:
  Status post(Status (WindowHost::*op)(const std::string&)) const;
  std::string label_;
  WindowHost* host_;
  std::shared_ptr<MainThread> main_thread_;
};

class AppHandle {
 public:
  AppHandle(WindowHost& host, std::shared_ptr<MainThread> main_thread);
  std::optional<WebviewWindow> get_webview_window(const std::string& label) const;

 private:
  WindowHost& host_;
  std::shared_ptr<MainThread> main_thread_;
};

}  // namespace fw
