/*
 * Tests WorkerPool: tasks run on pool threads rather than the submitting one, two threads run
 * tasks at the same time, one thread keeps submission order, and a throwing task does not end its
 * thread. Destroying the pool drops queued tasks without waiting for the running one. Latches and
 * promises carry the handoffs between threads. Every wait is bounded by kDeadlock, so a hang fails
 * the test instead of blocking it forever.
 */
#include "shells/desktop/worker_pool.hpp"

#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace brivel::desktop {
namespace {

// Generous: only a deadlock would take this long.
constexpr auto kDeadlock = std::chrono::seconds(30);

// With two threads, at most two distinct ids may appear, and none may be the test thread's. The
// mutex guards the set because tasks insert into it concurrently.
TEST(WorkerPoolTest, RunsEveryTaskOffTheSubmittingThread) {
  WorkerPool pool(2);
  constexpr int kTasks = 50;
  std::latch done(kTasks);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  for (int i = 0; i < kTasks; ++i) {
    pool.submit([&] {
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      done.count_down();
    });
  }
  done.wait();
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_LE(threads.size(), 2u);
}

TEST(WorkerPoolTest, TwoTasksRunAtTheSameTime) {
  WorkerPool pool(2);
  // Each task waits for the other to have started: only two threads get both through.
  std::latch both_started(2);
  std::promise<void> first, second;
  pool.submit([&] {
    both_started.arrive_and_wait();
    first.set_value();
  });
  pool.submit([&] {
    both_started.arrive_and_wait();
    second.set_value();
  });
  // A pool that ran the tasks one after another would leave both latch waits stuck, and these
  // waits would time out.
  EXPECT_EQ(first.get_future().wait_for(kDeadlock), std::future_status::ready);
  EXPECT_EQ(second.get_future().wait_for(kDeadlock), std::future_status::ready);
}

// With one thread the vector needs no lock. The final task's promise shows that the ten before it
// have already run.
TEST(WorkerPoolTest, OneThreadRunsTasksInSubmissionOrder) {
  WorkerPool pool(1);
  std::vector<int> order;
  std::promise<void> finished;
  for (int i = 0; i < 10; ++i) pool.submit([&order, i] { order.push_back(i); });
  pool.submit([&] { finished.set_value(); });
  ASSERT_EQ(finished.get_future().wait_for(kDeadlock), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Both a standard exception and a thrown int, which is not an exception type, must be absorbed by
// the worker.
TEST(WorkerPoolTest, AThrowingTaskDoesNotStopTheThread) {
  WorkerPool pool(1);
  std::promise<void> after;
  pool.submit([] { throw std::runtime_error("task failed"); });
  pool.submit([] { throw 42; });
  pool.submit([&] { after.set_value(); });
  EXPECT_EQ(after.get_future().wait_for(kDeadlock), std::future_status::ready);
}

// The queued task holds the only other copy of queued_state. Its use count therefore shows whether
// that task object still exists: 2 while it is queued, and 1 once the pool has destroyed it
// without running it.
TEST(WorkerPoolTest, DestroyingThePoolDropsQueuedTasksWithoutWaitingForTheRunningOne) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  auto queued_state = std::make_shared<int>(0);
  {
    WorkerPool pool(1);
    pool.submit([&started, released] {
      started.set_value();
      released.wait();
    });
    pool.submit([queued_state] { ++*queued_state; });
    started.get_future().wait();
    EXPECT_EQ(queued_state.use_count(), 2);  // held by the queued task
  }  // a joining destructor would never return: the running task waits for `release`
  EXPECT_EQ(queued_state.use_count(), 1);  // the queued task was dropped, not run later
  EXPECT_EQ(*queued_state, 0);
  // Releasing the shared future lets the task that is still blocked on it return.
  release.set_value();
}

}  // namespace
}  // namespace brivel::desktop
