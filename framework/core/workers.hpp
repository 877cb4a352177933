#pragma once
// Work run off the event loop: file calls and request decoding.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "framework/core/result.hpp"

namespace fw {

class Workers {
 public:
  virtual ~Workers() = default;
  // Runs job on some worker thread, later. An error, and the job dropped,
  // when it cannot be taken (too much waiting, no thread could start).
  virtual Status run(std::function<void()> job) = 0;
};

// At most max_threads threads, started as work arrives, and at most
// max_waiting jobs queued behind them. A thread that cannot be started is an
// error for the job (or a smaller pool), never the end of the program.
class WorkerPool : public Workers {
 public:
  WorkerPool(std::size_t max_threads, std::size_t max_waiting);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  Status run(std::function<void()> job) override;

 private:
  void work();
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::size_t max_threads_;
  std::size_t max_waiting_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
};

// The host's pool. Never destroyed: its threads may still be running when
// the process exits.
WorkerPool& host_workers();

}  // namespace fw
