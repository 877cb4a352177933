#include "framework/core/workers.hpp"

#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

namespace fw {

WorkerPool::WorkerPool(std::size_t max_threads, std::size_t max_waiting)
    : max_threads_(max_threads), max_waiting_(max_waiting) {}

Status WorkerPool::run(std::function<void()> job) {
  std::unique_lock<std::mutex> guard(lock_);
  if (jobs_.size() >= max_waiting_) return Error{"too many host calls are waiting; try again"};
  jobs_.push_back(std::move(job));
  if (idle_ >= jobs_.size() || threads_ >= max_threads_) {
    wake_.notify_one();
    return ok_status();
  }
  // Started under the lock: the new thread waits for it, and on failure the
  // last job queued is still this one.
  try {
    std::thread([this] { work(); }).detach();
    ++threads_;
  } catch (const std::system_error& e) {
    if (threads_ == 0) {
      // Nobody would ever run it.
      jobs_.pop_back();
      return Error{std::string("cannot start a worker thread: ") + e.what()};
    }
    wake_.notify_one();
  }
  return ok_status();
}

void WorkerPool::work() {
  // Worker thread.
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    ++idle_;
    wake_.wait(guard, [this] { return !jobs_.empty(); });
    --idle_;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    guard.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      // Jobs answer their own faults; this only keeps the worker alive.
      std::fprintf(stderr, "host worker: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "host worker: unknown failure\n");
    }
    guard.lock();
  }
}

WorkerPool& host_workers() {
  static auto* pool = new WorkerPool(4, 4096);
  return *pool;
}

}  // namespace fw
