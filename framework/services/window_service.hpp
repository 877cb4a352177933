#pragma once
#include "framework/core/service.hpp"

namespace fw {

// Window control for the pages. Its page script turns presses on elements
// marked data-drag-region into window moves and maximise toggles.
class WindowService : public Service {
 public:
  std::string id() const override { return "window"; }
  std::string page_script() const override;
  void handle(const std::string& command, Invoke& call, ServiceEnv& env) override;
};

}  // namespace fw
