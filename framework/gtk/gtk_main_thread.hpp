#pragma once
#include <deque>
#include <mutex>

#include "framework/core/main_thread.hpp"

namespace fw::gtk {

// Work from any thread, run on the GTK main loop in FIFO order: one idle
// source drains the queue, so the order does not depend on GLib's source
// ordering.
class GtkMainThread : public MainThread {
 public:
  Status post(std::function<void()> work) override;
  // Called on the main thread when the loop ends; later posts fail.
  void stop();

 private:
  static int drain(void* self);
  std::mutex lock_;
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
  bool stopped_ = false;
};

}  // namespace fw::gtk
