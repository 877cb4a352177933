#pragma once
// The program's windows: one GtkWindow a window, holding one web view that
// shows one of the program's pages.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/app_config.hpp"
#include "framework/core/window_host.hpp"

namespace fw::gtk {

class GtkWindows;

struct NativeWindow {
  std::string label;
  GtkWindow* window = nullptr;  // null once destroyed
  WebKitWebView* view = nullptr;
  GtkWindows* owner = nullptr;
};

// How every window's web view is made.
struct ViewSettings {
  WebKitWebContext* context = nullptr;
  WindowIcon icon;
  // The page scripts, in the order they run; empty ones are left out.
  std::vector<std::string> scripts;
  // Automated runs only: the label of the window a WebDriver session drives,
  // and whether the web inspector and console output are on.
  std::string automated_label;
  bool developer_extras = false;
  bool console_to_stdout = false;
};

class GtkWindows : public WindowHost {
 public:
  // last_closed runs on the main thread once the last window is gone.
  explicit GtkWindows(std::function<void()> last_closed) : last_closed_(std::move(last_closed)) {}

  // Makes the window and its view and starts loading its page.
  NativeWindow& create(const WindowDefinition& def, const ViewSettings& settings);
  int open_count() const { return open_; }

  // Windows still open, by label or by the view they hold; null when none.
  const NativeWindow* find(const std::string& label) const;
  NativeWindow* of_view(WebKitWebView* view);
  GtkWindow* window_of(const std::string& label) const;

  // Closes every window as the user would; one never shown (GTK ignores a
  // close of it) is destroyed outright.
  void end_all();

  // WindowHost, main thread.
  bool exists(const std::string& label) const override { return find(label) != nullptr; }
  Status close(const std::string& label) override;
  Status show(const std::string& label) override;
  Status focus(const std::string& label) override;
  Status minimize(const std::string& label) override;
  Status maximize(const std::string& label) override;
  Status unmaximize(const std::string& label) override;
  Status toggle_maximize(const std::string& label) override;
  Result<bool> is_maximized(const std::string& label) const override;
  Status start_dragging(const std::string& label) override;

 private:
  template <typename Op>
  Status with_window(const std::string& label, Op op, const char* what);
  static void on_destroyed(GtkWidget*, gpointer data);

  std::function<void()> last_closed_;
  std::vector<std::unique_ptr<NativeWindow>> windows_;
  int open_ = 0;
};

// What the view shows now; empty before its first page.
std::string view_address(WebKitWebView* view);

}  // namespace fw::gtk
