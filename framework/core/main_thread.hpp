#pragma once
// Posts work to the event-loop thread. Work posted from any thread runs there
// in the order it was posted.
#include <functional>

#include "framework/core/result.hpp"

namespace fw {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Fails once the event loop has ended.
  virtual Status post(std::function<void()> work) = 0;
};

}  // namespace fw
