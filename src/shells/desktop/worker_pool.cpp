/*
 * Implements the pool as one mutex-guarded deque and a condition variable, shared through a
 * shared_ptr, so detached threads keep the queue alive after the pool is gone. Each thread sleeps
 * on the condition variable until a task arrives or stopping is set. The destructor sets the flag
 * and empties the queue under the lock, then wakes every thread.
 */
#include "shells/desktop/worker_pool.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "lib/log.hpp"
#include "lib/threads.hpp"

namespace brivel::desktop {

struct WorkerPool::Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> tasks;  // guarded by mutex
  bool stopping = false;                    // guarded by mutex
};

void WorkerPool::work(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue->mutex);
      queue->ready.wait(lock, [&] { return queue->stopping || !queue->tasks.empty(); });
      // Stopping is checked before the queue, so a woken thread leaves even if a task was
      // submitted after destruction began.
      if (queue->stopping) return;
      task = std::move(queue->tasks.front());
      queue->tasks.pop_front();
    }
    try {
      // The task runs outside the lock, so other threads can take tasks and submit can push
      // meanwhile.
      task();
    } catch (const std::exception& e) {
      log::warn("brivel_lib::platform::desktop", "worker task failed", {{"error", e.what()}});
    } catch (...) {
      log::warn("brivel_lib::platform::desktop", "worker task failed",
                {{"error", "unknown failure"}});
    }
  }
}

WorkerPool::WorkerPool(std::size_t threads) : queue_(std::make_shared<Queue>()) {
  for (std::size_t i = 0; i < threads; ++i) {
    spawn_detached([queue = queue_] { work(queue); });
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    queue_->tasks.clear();
  }
  queue_->ready.notify_all();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->ready.notify_one();
}

}  // namespace brivel::desktop
