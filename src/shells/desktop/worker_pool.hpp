// The threads that run the async commands. Needs no GTK.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace brivel::desktop {

// A fixed number of detached threads taking tasks from one queue, first in, first out; up to
// `threads` tasks run at once. Tasks deliver their own results (the bridge hands them back to
// the main thread). A task that throws is logged and the thread goes on with the next one.
//
// Threads are never joined: destroying the pool lets each thread finish the task it is
// running and end; tasks still queued are dropped. submit() is callable from any thread.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

 private:
  struct Queue;
  static void work(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> queue_;  // shared with the threads, which may outlive the pool
};

}  // namespace brivel::desktop
