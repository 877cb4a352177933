#pragma once
#include "framework/core/service.hpp"

namespace fw {

// Native open, save, message and yes/no dialogs. Its page script puts the
// message and yes/no dialogs in place of the page's alert and confirm.
class DialogService : public Service {
 public:
  std::string id() const override { return "dialog"; }
  std::string page_script() const override;
  void handle(const std::string& command, Invoke& call, ServiceEnv& env) override;
};

// Reads the page's picker options; unknown keys are ignored.
FileDialogRequest parse_picker_options(const nlohmann::json& options, FileDialogRequest::Mode mode);

}  // namespace fw
