/*
 * Runs work posted from any thread on the GLib main loop, in posting order. post appends under the
 * mutex and adds an idle source only when none is pending, and drain empties the queue from that
 * source. stop drops queued work and makes later posts fail.
 */
#include "framework/gtk/gtk_main_thread.hpp"

#include <glib.h>

#include <cstdio>
#include <exception>

namespace fw::gtk {

Status GtkMainThread::post(std::function<void()> work) {
  std::lock_guard<std::mutex> guard(lock_);
  if (stopped_) return Error{"the event loop has ended"};
  queue_.push_back(std::move(work));
  if (!scheduled_) {
    scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkMainThread::drain, this, nullptr);
  }
  return ok_status();
}

void GtkMainThread::stop() {
  std::lock_guard<std::mutex> guard(lock_);
  stopped_ = true;
  queue_.clear();
}

int GtkMainThread::drain(void* data) {
  // Main thread.
  auto* self = static_cast<GtkMainThread*>(data);
  for (;;) {
    // Each item runs outside the lock, so work may post more work without deadlocking.
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> guard(self->lock_);
      if (self->queue_.empty()) {
        // This is cleared under the same lock as the empty check, so the next post schedules a new
        // source instead of leaving its work stranded.
        self->scheduled_ = false;
        return G_SOURCE_REMOVE;
      }
      work = std::move(self->queue_.front());
      self->queue_.pop_front();
    }
    // No exception may leave a GLib callback: it would end the program.
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "host: work on the event loop failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "host: work on the event loop failed\n");
    }
  }
}

}  // namespace fw::gtk
