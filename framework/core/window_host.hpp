#pragma once
// Window control as the services and the set-up step see it. The backend
// implements it; every method runs on the event-loop thread.
#include <string>

#include "framework/core/result.hpp"

namespace fw {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual bool exists(const std::string& label) const = 0;
  virtual Status close(const std::string& label) = 0;
  virtual Status show(const std::string& label) = 0;
  virtual Status focus(const std::string& label) = 0;
  virtual Status minimize(const std::string& label) = 0;
  virtual Status maximize(const std::string& label) = 0;
  virtual Status unmaximize(const std::string& label) = 0;
  virtual Status toggle_maximize(const std::string& label) = 0;
  virtual Result<bool> is_maximized(const std::string& label) const = 0;
  virtual Status start_dragging(const std::string& label) = 0;
};

}  // namespace fw
