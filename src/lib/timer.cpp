/*
 * Runs the Timer's single worker thread. at adds an entry keyed by due time and a rising id, then
 * wakes the thread. run sleeps until the first entry falls due and calls it outside the lock. The
 * destructor stops the thread and joins it.
 */
#include "lib/timer.hpp"

#include <exception>

#include "lib/log.hpp"

namespace brivel {

// thread_ is the last member, so the queue and flags are initialized before run starts.
Timer::Timer() : thread_([this] { run(); }) {}

Timer::~Timer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

Timer::Id Timer::at(Clock::time_point due, std::function<void()> callback) {
  Id id;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    queue_.emplace(std::pair{due, id}, std::move(callback));
  }
  wake_.notify_all();
  return id;
}

bool Timer::cancel(Id id) {
  std::lock_guard lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->first.second == id) {
      queue_.erase(it);
      return true;
    }
  }
  return false;
}

void Timer::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (queue_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto first = queue_.begin();
    if (Clock::now() < first->first.first) {
      wake_.wait_until(lock, first->first.first);
      continue;
    }
    // The entry is taken off the queue before unlocking. As a result, cancel on it returns false,
    // and calls to at or cancel from inside the callback cannot deadlock.
    std::function<void()> callback = std::move(first->second);
    queue_.erase(first);
    lock.unlock();
    try {
      callback();
    } catch (const std::exception& e) {
      log::warn("brivel_lib", "timer callback failed", {{"error", e.what()}});
    } catch (...) {
      log::warn("brivel_lib", "timer callback failed", {{"error", "unknown failure"}});
    }
    lock.lock();
  }
}

Timer& shared_timer() {
  // Never destroyed: destroying it at exit would wait for a running callback.
  static Timer* timer = new Timer();
  return *timer;
}

}  // namespace brivel
