#pragma once
#include "framework/core/arg_reader.hpp"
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

// Reads the page's picker options; unknown keys are ignored, a key of the
// wrong type answers the call (check the reader's failed()).
FileDialogRequest parse_picker_options(ArgReader options, FileDialogRequest::Mode mode);

}  // namespace fw
