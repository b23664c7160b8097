// The daily reminder: once per local date, at or after the chosen time, one notification that
// sums up what is still pending today.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "notify/content.hpp"

namespace brivel {

class AppHandle;
class Clock;
class Notifier;
struct TodaySnapshot;

// The dates this process delivered a reminder on. It keeps a second reminder away on a date
// whose record could not be stored, also when the clock goes back and forth between dates.
// Empty at start; lives as long as the loop.
class ReminderGuard {
 public:
  bool holds(Date day) const {
    std::lock_guard lock(mutex_);
    return dates_.contains(day);
  }
  void set(Date day) {
    std::lock_guard lock(mutex_);
    dates_.insert(day);
  }

 private:
  mutable std::mutex mutex_;
  std::set<Date> dates_;  // guarded by mutex_
};

// How many of the latest reminder dates are stored (setting `reminder_dates`, written after
// `last_notified_on` and ending with the same date), so that a clock that goes back to a date
// already reminded, within a month of reminders, sends nothing again.
inline constexpr std::size_t kStoredReminderDates = 31;

// The stored `reminder_dates`: dates separated by spaces, latest last. What does not read as a
// date is left out.
std::vector<Date> parse_reminder_dates(std::string_view text);

// `dates` with `day` appended (moved to the end when it is there), then only the last
// kStoredReminderDates, in their text form.
std::string record_reminder_date(std::vector<Date> dates, Date day);

// Labels of the ticks in log records: the first one of the loop, then every later one.
inline constexpr std::string_view kStartupTick = "startup";
inline constexpr std::string_view kScheduledTick = "scheduled";

struct ReminderTick {
  enum class Kind {
    Sent,       // shown; the date is recorded
    NotDue,     // a due rule does not hold, or nothing is pending
    Failed,     // database, settings, rollover, snapshot or sending failed; nothing recorded
    StateGone,  // the application state is no longer registered: the loop ends
  };
  Kind kind = Kind::NotDue;
  std::string error;  // Failed: the message of the failure
};

// The stored `reminder_time` ("HH:MM", one or two digits each, nothing else) as a time of day
// with zero seconds; 08:00 when it does not read as a time. An unreadable time is not an error.
TimeOfDay reminder_time_of_day(std::string_view text);

// The reminder's counts of a snapshot computed for its own date.
ReminderCounts count_reminder_items(const TodaySnapshot& snapshot);

// One evaluation. Reads the date and time once; due only when notifications are enabled,
// `last_notified_on` is not today, the time is at or after the reminder time, `guard` does
// not hold today and the stored `reminder_dates` do not hold it either (tested in that order; the
// dates count only while their latest is `last_notified_on`, so a record changed by anything
// else leaves `last_notified_on` the only one):
// at most one reminder per local date, whatever the clock does. Then, under the database lock,
// rolls the day over and builds the today snapshot; with something pending, shows the
// notification without the lock, sets `guard`, and stores `last_notified_on` and then
// `reminder_dates` (a failure to store is logged and the tick still counts as sent). Logs its
// outcome with `origin`; never throws.
ReminderTick run_reminder_tick(AppHandle& app, const Clock& clock, Notifier& notifier,
                               ReminderGuard& guard, std::string_view origin);

// The reminder thread's body: a tick "startup" at once, then a tick "scheduled" every 30 s. It
// runs until the process ends; it returns only when a tick finds the application state
// unregistered, which only tests do. `app` and `clock` must outlive it.
void run_reminder_loop(AppHandle& app, const Clock& clock);

}  // namespace brivel
