/*
 * Tests fw::WorkerPool, which is built with a thread count and a queue length. Jobs block on a
 * Gate until it is released, so the test can keep every thread busy, fill the queue and watch the
 * next run be refused. The pools are never deleted, because their threads outlive the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "framework/core/workers.hpp"

namespace {

// Holds every job that waits on it until opened.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  void wait() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return open; });
  }
  void release() {
    std::lock_guard<std::mutex> guard(lock);
    open = true;
    changed.notify_all();
  }
};

// Polls every 5 ms for at most 2000 tries, about ten seconds, then returns anyway so that the next
// EXPECT reports the shortfall instead of the test hanging.
void wait_for(const std::atomic<int>& count, int value) {
  for (int i = 0; i < 2000 && count.load() < value; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(WorkerPoolTest, RefusesWorkBeyondTheQueueAndRunsEverythingItTook) {
  auto* pool = new fw::WorkerPool(2, 3);  // its threads outlive the test
  Gate gate;
  std::atomic<int> started{0}, done{0};
  auto job = [&] {
    ++started;
    gate.wait();
    ++done;
  };
  ASSERT_TRUE(pool->run(job));
  ASSERT_TRUE(pool->run(job));
  wait_for(started, 2);  // both threads busy
  // With both threads blocked, three more jobs fill the queue of 3, so a sixth job must be
  // refused.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool->run(job)) << i;
  auto refused = pool->run(job);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "too many host calls are waiting; try again");
  EXPECT_EQ(started.load(), 2);  // never more threads than allowed
  gate.release();
  wait_for(done, 5);
  EXPECT_EQ(done.load(), 5);
}

TEST(WorkerPoolTest, AFailingJobLeavesItsWorkerRunning) {
  auto* pool = new fw::WorkerPool(1, 8);
  std::atomic<int> done{0};
  ASSERT_TRUE(pool->run([] { throw std::runtime_error("job failed"); }));
  // On a single thread this job can only run after the throwing one, so its completion shows that
  // the worker survived the exception.
  ASSERT_TRUE(pool->run([&] { ++done; }));
  wait_for(done, 1);
  EXPECT_EQ(done.load(), 1);
}

}  // namespace
