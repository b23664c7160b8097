#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace brivel {

// One thread that runs callbacks when they fall due, so that waiting for a moment never costs a
// sleeping thread of its own. Callbacks run one at a time on the timer's thread, in order of due
// time (then of scheduling); a callback that takes long delays the later ones, so long work hands
// itself off to another thread. An exception escaping a callback is logged and dropped.
class Timer {
 public:
  using Clock = std::chrono::steady_clock;
  using Id = std::uint64_t;

  Timer();
  // Drops what has not run yet and waits for a running callback to end.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Runs `callback` once, at `due` (at once when that has passed). Any thread.
  Id at(Clock::time_point due, std::function<void()> callback);

  // Runs `callback` once, `delay` from now. Any thread.
  Id after(Clock::duration delay, std::function<void()> callback) {
    return at(Clock::now() + delay, std::move(callback));
  }

  // Forgets a callback that has not started; false when it already ran, is running or is unknown.
  bool cancel(Id id);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  // Keyed by (due time, id): the first entry is the next to run. Guarded by mutex_.
  std::map<std::pair<Clock::time_point, Id>, std::function<void()>> queue_;
  Id next_id_ = 1;         // guarded by mutex_
  bool stopping_ = false;  // guarded by mutex_
  std::thread thread_;     // started last, in the constructor
};

// The application's timer, started on first use and never stopped: like every background thread
// of the application it ends with the process.
Timer& shared_timer();

}  // namespace brivel
