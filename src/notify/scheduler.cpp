/*
 * Decides on and sends the daily reminder. run_reminder_loop owns one ReminderGuard and calls
 * run_reminder_tick once at start and then at each interval. Each tick reads the clock, checks the
 * due rules and builds the counts inside one database lock. It then shows the notification outside
 * the lock and records the date in the guard and in two settings. The guard, `last_notified_on`
 * and `reminder_dates` together keep a date from being reminded twice. The helpers parse and write
 * the space-separated date list and read the stored reminder time.
 */
#include "notify/scheduler.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "db/state.hpp"
#include "lib/app_handle.hpp"
#include "lib/clock.hpp"
#include "lib/log.hpp"
#include "logic/urgency.hpp"
#include "platform/notifier.hpp"
#include "repo/settings.hpp"
#include "repo/today.hpp"

namespace brivel {
namespace {

constexpr std::string_view kTarget = "brivel_lib::notify::scheduler";
constexpr TimeOfDay kDefaultReminderTime{8, 0, 0};
// The reminder time has zero seconds and a tick comes every 30 s, so a due reminder is shown about
// half a minute after its time at the latest.
constexpr std::chrono::seconds kTickInterval{30};

// One or two decimal digits forming a number no greater than `max`.
std::optional<int> read_field(std::string_view digits, int max) {
  // Only one or two characters pass, so "8" and "08" both read as 8, while "008" and "" are
  // rejected; a sign or a space fails the digit test below.
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Example: "24" with max 23 gives 24 > 23 and no value, while "23" passes.
  if (value > max) return std::nullopt;
  return value;
}

// The stored reminder dates. They are written right after `last_notified_on` and end with the
// same date; when they do not (either was changed or removed by anything else, or the second
// write failed) they are stale and count as none, leaving `last_notified_on` the only record.
std::vector<Date> stored_reminder_dates(SQLite::Database& db, const Settings& settings) {
  const std::optional<Json> value = read_setting_value(db, settings_key::kReminderDates);
  // A missing setting, or one stored as something other than a string, reads as no dates rather
  // than as an error.
  if (!value || !value->is_string()) return {};
  std::vector<Date> dates = parse_reminder_dates(value->get_ref<const std::string&>());
  // Only the last entry is compared. A list where no entry reads as a date is empty after parsing
  // and also counts as none.
  if (dates.empty() || settings.last_notified_on != format_date(dates.back())) return {};
  return dates;
}

// Whether the settings and the clock call for a reminder now, before anything is counted.
bool rules_hold(SQLite::Database& db, Date today, TimeOfDay now, const ReminderGuard& guard) {
  // The settings are read once per check, inside the caller's database lock, so every test below
  // sees the same values.
  const Settings settings = read_settings(db);
  if (!settings.notifications_enabled) return false;
  if (settings.last_notified_on == format_date(today)) return false;
  // Before the reminder time nothing further is checked. An unreadable time already fell back to
  // 08:00 in reminder_time_of_day, so it never fails here.
  if (now < reminder_time_of_day(settings.reminder_time)) return false;
  if (guard.holds(today)) return false;
  const std::vector<Date> sent = stored_reminder_dates(db, settings);
  // With a stale or missing list this test always passes, leaving `last_notified_on` and the guard
  // to decide.
  return std::find(sent.begin(), sent.end(), today) == sent.end();
}

ReminderTick not_due(std::string_view origin) {
  log::debug(kTarget, "reminder not due", {{"origin", origin}});
  return {ReminderTick::Kind::NotDue, {}};
}

// The message is both logged and returned, so the caller can report it; the tick itself does not
// rethrow.
ReminderTick failed(std::string_view origin, std::string message) {
  log::warn(kTarget, "reminder tick failed", {{"origin", origin}, {"error", message}});
  return {ReminderTick::Kind::Failed, std::move(message)};
}

}  // namespace

// Splits on single spaces. An empty piece between two spaces goes to parse_date like any other
// piece and is kept only if it reads as a date.
std::vector<Date> parse_reminder_dates(std::string_view text) {
  std::vector<Date> dates;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    if (auto date = parse_date(text.substr(0, space))) dates.push_back(*date);
    // When no space is left, the whole remainder was the last piece, so the view is emptied to end
    // the loop.
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  }
  return dates;
}

std::string record_reminder_date(std::vector<Date> dates, Date day) {
  // Removing every copy of `day` first keeps each date once and puts it last, where
  // stored_reminder_dates looks for it.
  std::erase(dates, day);
  dates.push_back(day);
  // Example: 31 stored dates plus `day` make 32, so skip is 1 and the oldest date is dropped. With
  // 5 dates skip is 0.
  const std::size_t skip =
      dates.size() > kStoredReminderDates ? dates.size() - kStoredReminderDates : 0;
  std::string text;
  for (std::size_t i = skip; i < dates.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += format_date(dates[i]);
  }
  return text;
}

TimeOfDay reminder_time_of_day(std::string_view text) {
  // Only the first colon splits the text. "7:5" gives 07:05, but "8:30:00" leaves "30:00" as the
  // minute field, which is longer than two characters, so it falls back to 08:00.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return kDefaultReminderTime;
  const auto hour = read_field(text.substr(0, colon), 23);
  const auto minute = read_field(text.substr(colon + 1), 59);
  if (!hour || !minute) return kDefaultReminderTime;
  return TimeOfDay{*hour, *minute, 0};
}

ReminderCounts count_reminder_items(const TodaySnapshot& snapshot) {
  ReminderCounts counts;
  counts.pending_challenges = snapshot.challenges.pending();
  for (const Task& task : snapshot.open_tasks) {
    // A task for which classify gives no value counts as None. Later tasks and None tasks are left
    // out of the reminder.
    switch (classify(task.completed(), task.due_date, snapshot.date).value_or(UrgencyClass::None)) {
      case UrgencyClass::Overdue:
        ++counts.overdue_tasks;
        break;
      case UrgencyClass::Today:
        ++counts.due_today;
        break;
      case UrgencyClass::Soon:
        ++counts.due_soon;
        break;
      case UrgencyClass::Later:
      case UrgencyClass::None:
        break;
    }
  }
  return counts;
}

ReminderTick run_reminder_tick(AppHandle& app, const Clock& clock, Notifier& notifier,
                               ReminderGuard& guard, std::string_view origin) {
  // The state is looked up on every tick, so a state unregistered mid-run ends the loop at the
  // next tick instead of failing it.
  auto state = app.try_state<AppState>();
  if (!state) return {ReminderTick::Kind::StateGone, {}};
  // The date and time are read once, before the lock, so the rules, the snapshot and the recorded
  // date all use the same day even when a tick spans midnight.
  const Date today = clock.today();
  const TimeOfDay now = clock.local_time();
  try {
    const std::string timestamp = clock.now_utc();
    // The rollover runs before counting, so that the missed marks of a new day exist.
    std::optional<ReminderCounts> counts =
        state->db.with([&](SQLite::Database& db) -> std::optional<ReminderCounts> {
          if (!rules_hold(db, today, now, guard)) return std::nullopt;
          return count_reminder_items(build_today_snapshot(db, today, timestamp));
        });
    if (!counts) return not_due(origin);
    // Nothing is recorded when nothing is pending: a later tick the same day looks again.
    std::optional<std::string> body = reminder_body(*counts);
    if (!body) return not_due(origin);

    // A failed show throws into the outer catch and returns Failed with nothing recorded, so the
    // next tick tries again.
    if (auto shown = notifier.show(kReminderTitle, *body); !shown) {
      throw AppError::io("no se pudo enviar la notificación: " + shown.error());
    }
    // The guard is set before the writes, so this process sends nothing more on this date even if
    // both writes fail.
    guard.set(today);
    try {
      const std::string stored_at = clock.now_utc();
      state->db.with([&](SQLite::Database& db) {
        // The previous list must be read before `last_notified_on` changes. Read afterwards, its
        // last entry would no longer match, it would count as stale, and the history would be
        // lost.
        const std::vector<Date> before = stored_reminder_dates(db, read_settings(db));
        // `last_notified_on` is written first. If the second write then fails, the list no longer
        // ends with it and is ignored, leaving `last_notified_on` as the record.
        write_setting(db, settings_key::kLastNotifiedOn, format_date(today), stored_at);
        write_setting(db, settings_key::kReminderDates, record_reminder_date(before, today),
                      stored_at);
      });
    } catch (const std::exception& e) {
      log::warn(kTarget,
                "reminder delivered but last_notified_on could not be persisted; the in-memory "
                "guard prevents duplicates",
                {{"error", e.what()}});
    }
    log::info(kTarget, "reminder notification sent", {{"origin", origin}});
    return {ReminderTick::Kind::Sent, {}};
  } catch (const std::exception& e) {
    // Exceptions from the first lock or from show end up here as Failed. Write failures are caught
    // above, so they do not turn a shown reminder into Failed.
    return failed(origin, e.what());
  }
}

void run_reminder_loop(AppHandle& app, const Clock& clock) {
  // The notifier is fetched once, registering the desktop one if none is registered yet, and every
  // tick shares it.
  const std::shared_ptr<Notifier> notifier = notifier_of(app);
  ReminderGuard guard;
  // The startup tick runs before the first sleep, so a reminder that is already due at launch is
  // not held back by the interval.
  if (run_reminder_tick(app, clock, *notifier, guard, kStartupTick).kind ==
      ReminderTick::Kind::StateGone) {
    return;
  }
  while (true) {
    std::this_thread::sleep_for(kTickInterval);
    if (run_reminder_tick(app, clock, *notifier, guard, kScheduledTick).kind ==
        ReminderTick::Kind::StateGone) {
      return;
    }
  }
}

}  // namespace brivel
