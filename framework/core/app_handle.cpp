/*
 * Lets window requests come from any thread. AppHandle hands out a WebviewWindow only for a label
 * the host knows at that moment. Each request of that window is posted to the main thread and run
 * there against the host by label.
 */
#include "framework/core/app_handle.hpp"

namespace fw {

WebviewWindow::WebviewWindow(std::string label, WindowHost* host,
                             std::shared_ptr<MainThread> main_thread)
    : label_(std::move(label)), host_(host), main_thread_(std::move(main_thread)) {}

// The returned status is that of posting; the host call's own status is dropped inside the task.
Status WebviewWindow::post(Status (WindowHost::*op)(const std::string&)) const {
  // The caller may be any thread; the window is touched only on the loop.
  return main_thread_->post([host = host_, label = label_, op] { (host->*op)(label); });
}

Status WebviewWindow::close() const { return post(&WindowHost::close); }
Status WebviewWindow::show() const { return post(&WindowHost::show); }
Status WebviewWindow::set_focus() const { return post(&WindowHost::focus); }

AppHandle::AppHandle(WindowHost& host, std::shared_ptr<MainThread> main_thread)
    : host_(host), main_thread_(std::move(main_thread)) {}

std::optional<WebviewWindow> AppHandle::get_webview_window(const std::string& label) const {
  if (!host_.exists(label)) return std::nullopt;
  return WebviewWindow(label, &host_, main_thread_);
}

}  // namespace fw
