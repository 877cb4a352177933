#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "framework/core/dialog_backend.hpp"

namespace fw {

// Dialogs answered from a queue file instead of a person, for automated runs.
// The file holds {"pick": [answer, ...], "ask": [true, ...]}; each dialog takes
// the first answer of its list and writes the rest back. A pick answer is a
// list of paths or null (cancelled); an empty list cancels too. Every dialog
// shown is recorded in the host log.
class ScriptedDialogs : public DialogBackend {
 public:
  explicit ScriptedDialogs(std::string queue_file) : queue_file_(std::move(queue_file)) {}
  void pick(const FileDialogRequest& request,
            std::function<void(std::optional<std::vector<std::string>>)> done) override;
  void message(const MessageRequest& request, std::function<void()> done) override;
  void ask(const MessageRequest& request, std::function<void(bool)> done) override;

 private:
  nlohmann::json take(const char* list);
  std::string queue_file_;
};

}  // namespace fw
