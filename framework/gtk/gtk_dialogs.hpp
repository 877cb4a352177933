#pragma once
#include <functional>
#include <string>

#include "framework/core/dialog_backend.hpp"

typedef struct _GtkWindow GtkWindow;

namespace fw::gtk {

// GtkFileChooserNative for open, save and folder pickers; GtkMessageDialog for
// messages and yes/no questions. Dialogs are modal to the calling window.
class GtkDialogs : public DialogBackend {
 public:
  using ParentLookup = std::function<GtkWindow*(const std::string& label)>;
  explicit GtkDialogs(ParentLookup parent) : parent_(std::move(parent)) {}
  void pick(const FileDialogRequest& request,
            std::function<void(std::optional<std::vector<std::string>>)> done) override;
  void message(const MessageRequest& request, std::function<void()> done) override;
  void ask(const MessageRequest& request, std::function<void(bool)> done) override;

 private:
  ParentLookup parent_;
};

}  // namespace fw::gtk
