#pragma once
// Native dialogs as the dialog service asks for them. Calls are made on the
// event-loop thread; each callback is called exactly once, on that thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  enum class Mode { Open, Save } mode = Mode::Open;
  bool multiple = false;
  bool directory = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;
  std::string window_label;
};

struct MessageRequest {
  std::string message;
  std::string title;
  std::string kind;  // "info", "warning" or "error"
  std::string window_label;
};

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // Chosen paths, or nothing when cancelled.
  virtual void pick(const FileDialogRequest& request,
                    std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  virtual void message(const MessageRequest& request, std::function<void()> done) = 0;
  // true when the user answers yes.
  virtual void ask(const MessageRequest& request, std::function<void(bool)> done) = 0;
};

}  // namespace fw
