#include "notify/scheduler.hpp"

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
constexpr std::chrono::seconds kTickInterval{30};

// One or two decimal digits forming a number no greater than `max`.
std::optional<int> read_field(std::string_view digits, int max) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

// Whether the settings and the clock call for a reminder now, before anything is counted.
bool rules_hold(const Settings& settings, Date today, TimeOfDay now, const ReminderGuard& guard) {
  if (!settings.notifications_enabled) return false;
  if (settings.last_notified_on == format_date(today)) return false;
  if (now < reminder_time_of_day(settings.reminder_time)) return false;
  return !guard.holds(today);
}

ReminderTick not_due(std::string_view origin) {
  log::debug(kTarget, "reminder not due", {{"origin", origin}});
  return {ReminderTick::Kind::NotDue, {}};
}

ReminderTick failed(std::string_view origin, std::string message) {
  log::warn(kTarget, "reminder tick failed", {{"origin", origin}, {"error", message}});
  return {ReminderTick::Kind::Failed, std::move(message)};
}

}  // namespace

TimeOfDay reminder_time_of_day(std::string_view text) {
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
  auto state = app.try_state<AppState>();
  if (!state) return {ReminderTick::Kind::StateGone, {}};
  const Date today = clock.today();
  const TimeOfDay now = clock.local_time();
  try {
    const std::string timestamp = clock.now_utc();
    // The rollover runs before counting, so that the missed marks of a new day exist.
    std::optional<ReminderCounts> counts =
        state->db.with([&](SQLite::Database& db) -> std::optional<ReminderCounts> {
          if (!rules_hold(read_settings(db), today, now, guard)) return std::nullopt;
          return count_reminder_items(build_today_snapshot(db, today, timestamp));
        });
    if (!counts) return not_due(origin);
    // Nothing is recorded when nothing is pending: a later tick the same day looks again.
    std::optional<std::string> body = reminder_body(*counts);
    if (!body) return not_due(origin);

    if (auto shown = notifier.show(kReminderTitle, *body); !shown) {
      throw AppError::io("no se pudo enviar la notificación: " + shown.error());
    }
    guard.set(today);
    try {
      const std::string stored_at = clock.now_utc();
      state->db.with([&](SQLite::Database& db) {
        write_setting(db, settings_key::kLastNotifiedOn, format_date(today), stored_at);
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
    return failed(origin, e.what());
  }
}

void run_reminder_loop(AppHandle& app, const Clock& clock) {
  const std::shared_ptr<Notifier> notifier = notifier_of(app);
  ReminderGuard guard;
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
