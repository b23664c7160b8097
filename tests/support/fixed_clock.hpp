// A clock that says what the test tells it to. Any thread may read or set it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>

#include "base/date.hpp"
#include "lib/clock.hpp"

namespace brivel {

class FixedClock final : public Clock {
 public:
  // Starts at `today` and `time`; the UTC timestamp reads the same wall time as if the local
  // zone were UTC until set_now_utc says otherwise.
  explicit FixedClock(Date today = Date::ymd(2026, 11, 9), TimeOfDay time = {8, 15, 0}) {
    set(today, time);
  }

  Date today() const override {
    std::lock_guard lock(mutex_);
    return today_;
  }

  TimeOfDay local_time() const override {
    std::lock_guard lock(mutex_);
    return time_;
  }

  std::string now_utc() const override {
    std::lock_guard lock(mutex_);
    return now_utc_;
  }

  // Moves to a local date and time, with the UTC timestamp following as described above.
  void set(Date today, TimeOfDay time = {8, 15, 0}) {
    const auto instant = std::chrono::sys_days{std::chrono::days{today.day_number()}} +
                         std::chrono::hours{time.hour} + std::chrono::minutes{time.minute} +
                         std::chrono::seconds{time.second};
    std::lock_guard lock(mutex_);
    today_ = today;
    time_ = time;
    now_utc_ = format_rfc3339_utc(instant);
  }

  void set_today(Date today) {
    std::lock_guard lock(mutex_);
    today_ = today;
  }

  void set_local_time(TimeOfDay time) {
    std::lock_guard lock(mutex_);
    time_ = time;
  }

  void set_now_utc(std::string timestamp) {
    std::lock_guard lock(mutex_);
    now_utc_ = std::move(timestamp);
  }

  // Moves the local date by `days` (which must stay in range), keeping the other two readings.
  void advance_days(int64_t days) {
    std::lock_guard lock(mutex_);
    today_ = add_days(today_, days).value();
  }

 private:
  mutable std::mutex mutex_;
  Date today_;           // guarded by mutex_
  TimeOfDay time_;       // guarded by mutex_
  std::string now_utc_;  // guarded by mutex_
};

}  // namespace brivel
