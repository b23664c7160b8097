/*
 * Tests a timer that runs callbacks on its own thread at their due times. Gate holds the timer
 * thread inside a first callback, so several callbacks can be scheduled and all be due when it
 * opens. drain schedules one last callback and waits for it, relying on due-time order to know
 * that the earlier ones have run. Recorder collects names and thread ids under a mutex, because
 * callbacks run on the timer thread.
 */
#include "lib/timer.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace brivel {
namespace {

using namespace std::chrono_literals;

// Holds the timer's thread in a first callback until `open`, so that everything scheduled
// meanwhile is due by the time the thread looks again.
class Gate {
 public:
  explicit Gate(Timer& timer) {
    // Due now, so it runs at once: it signals entered, then blocks the timer thread until open is
    // called.
    timer.at(Timer::Clock::now(), [this] {
      entered_.set_value();
      opened_.get_future().wait();
    });
    // Returning only after the thread is inside the callback ensures nothing scheduled afterwards
    // can run before open.
    entered_.get_future().wait();
  }
  void open() { opened_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> opened_;
};

// Collects what the callbacks report, from the timer's thread.
class Recorder {
 public:
  void add(std::string what) {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(what));
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> seen_;
  std::vector<std::thread::id> threads_;
};

// Schedules a last callback and waits until it ran: everything due before it ran too.
void drain(Timer& timer, Timer::Clock::time_point after) {
  std::promise<void> done;
  timer.at(after, [&done] { done.set_value(); });
  // A 60-second limit makes a stuck timer fail the test instead of hanging it.
  ASSERT_EQ(done.get_future().wait_for(60s), std::future_status::ready);
}

TEST(TimerTest, RunsCallbacksOnItsOwnThreadInOrderOfDueTime) {
  Timer timer;
  Recorder recorder;
  const auto base = Timer::Clock::now();
  Gate gate(timer);
  timer.at(base + 3ms, [&] { recorder.add("third"); });
  // Scheduled out of order, with two at the same time. The expected run order is by due time, with
  // ties run in the order they were scheduled.
  timer.at(base + 1ms, [&] { recorder.add("first"); });
  timer.at(base + 2ms, [&] { recorder.add("second a"); });
  timer.at(base + 2ms, [&] { recorder.add("second b"); });
  gate.open();
  drain(timer, base + 4ms);
  EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"first", "second a", "second b", "third"}));
  const auto threads = recorder.threads();
  ASSERT_FALSE(threads.empty());
  for (const auto& id : threads) {
    EXPECT_EQ(id, threads.front());
    // Every callback ran on one thread, and that thread is not the test's.
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

TEST(TimerTest, CancelForgetsOnlyWhatHasNotRun) {
  Timer timer;
  Recorder recorder;
  const auto base = Timer::Clock::now();
  Timer::Id ran = timer.at(base, [&] { recorder.add("ran"); });
  // Drained first so that `ran` has surely run before cancelling it is tried.
  drain(timer, base);
  Gate gate(timer);
  Timer::Id kept = timer.at(base, [&] { recorder.add("kept"); });
  Timer::Id dropped = timer.at(base, [&] { recorder.add("dropped"); });
  // Cancel returns true only once, for a callback still pending. Repeated, already-run and
  // never-issued ids all give false.
  EXPECT_TRUE(timer.cancel(dropped));
  EXPECT_FALSE(timer.cancel(dropped));
  EXPECT_FALSE(timer.cancel(ran));
  EXPECT_FALSE(timer.cancel(dropped + 100));
  gate.open();
  drain(timer, base + 1ms);
  // `kept` has run by now, so it can no longer be cancelled.
  EXPECT_FALSE(timer.cancel(kept));
  EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"ran", "kept"}));
}

TEST(TimerTest, AFailingCallbackDoesNotStopTheLaterOnes) {
  Timer timer;
  Recorder recorder;
  const auto base = Timer::Clock::now();
  // A std::exception and a thrown int are both tolerated; the callback after them still runs.
  timer.at(base, [] { throw std::runtime_error("boom"); });
  timer.at(base + 1ms, [] { throw 42; });
  timer.at(base + 2ms, [&] { recorder.add("after"); });
  drain(timer, base + 3ms);
  EXPECT_EQ(recorder.seen(), std::vector<std::string>{"after"});
}

TEST(TimerTest, DestroyingTheTimerDropsWhatIsNotDue) {
  Recorder recorder;
  {
    Timer timer;
    // A day-long wait is pending when the timer ends; its destructor returns without running the
    // callback.
    timer.after(24h, [&] { recorder.add("never"); });
  }
  EXPECT_TRUE(recorder.seen().empty());
}

}  // namespace
}  // namespace brivel
