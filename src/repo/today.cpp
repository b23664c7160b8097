/*
 * Builds what the Today screen shows. compute_challenge_day walks the active challenges, builds
 * each one's calendar, paused periods and history, and keeps an entry for every challenge with a
 * period containing today, counting done and excused entries; the histories of all of them then
 * feed the global streaks. build_today_snapshot runs the day's rollover before reading marks,
 * pauses and open tasks, so past periods are already marked. to_json flattens the snapshot into
 * challenges, summary, tasks and alert counts.
 */
#include "repo/today.hpp"

#include <algorithm>

#include "repo/pauses.hpp"
#include "repo/rollover.hpp"

namespace brivel {

ChallengeDay compute_challenge_day(const std::vector<Challenge>& active,
                                   const MarksByChallenge& marks, Date today,
                                   const PauseBook& pauses) {
  // The reserves are required: histories keep pointers into calendars and paused, and a
  // reallocation during emplace_back would leave those pointers dangling.
  std::vector<PeriodCalendar> calendars;
  calendars.reserve(active.size());
  std::vector<PausedPeriods> paused;
  paused.reserve(active.size());
  std::vector<ChallengeHistory> histories;
  histories.reserve(active.size());
  ChallengeDay day;
  for (const Challenge& c : active) {
    const PeriodMarks& own = marks_of(marks, c.id);
    const PeriodCalendar& calendar = calendars.emplace_back(calendar_of(c));
    const PauseDays days = pauses.days_for(c.id);
    const PausedPeriods& own_paused = paused.emplace_back(calendar, days);
    histories.push_back({&calendar, &own, &own_paused});
    // A challenge without a current period gets no entry but still contributes its history to the
    // global streaks.
    if (auto period = calendar.current_period(today)) {
      PeriodStatus status = own.status(period->index);
      TodayEntry& entry = day.entries.emplace_back(
          c, *period, status, current_streak(calendar, own, today, own_paused));
      // paused concerns the whole current period, pause only the run of pause days that holds
      // today; they can differ.
      entry.paused = own_paused.contains(period->index);
      entry.pause = days.run_containing(today);
      if (status == PeriodStatus::Done) ++day.done;
      if (entry.excused()) ++day.excused;
    }
  }
  // Sorting touches entries only; histories stay in input order for global_streaks.
  std::ranges::stable_sort(
      day.entries, {}, [](const TodayEntry& e) -> const std::string& { return e.challenge.id; });
  day.streaks = global_streaks(histories, today);
  return day;
}

TodaySnapshot build_today_snapshot(SQLite::Database& db, Date today, std::string_view timestamp) {
  // Run first so the marks read below include the missed marks the rollover writes; its counts are
  // not used.
  rollover_if_due(db, today, timestamp);
  // Elements of a braced initializer are evaluated left to right, so the challenge day is computed
  // before the open tasks are listed.
  TodaySnapshot s{today,
                  compute_challenge_day(list_challenges(db, ChallengeFilter::Active),
                                        read_marks(db), today, read_pause_book(db)),
                  list_tasks(db, TaskFilter::Open)};
  sort_tasks(s.open_tasks, today);
  return s;
}

Json to_json(TodaySnapshot s) {
  Json challenges = Json::array();
  for (const TodayEntry& e : s.challenges.entries) {
    const ChallengeFields& f = e.challenge.fields;
    Json entry = Json::object();
    entry["id"] = e.challenge.id;
    entry["name"] = f.name;
    entry["description"] = f.description ? Json(*f.description) : Json(nullptr);
    entry["periodicity"] = to_string(f.periodicity);
    entry["intervalDays"] = f.interval_days;
    entry["periodIndex"] = e.period.index;
    entry["periodStart"] = format_date(e.period.first);
    entry["periodEnd"] = format_date(e.period.last);
    entry["status"] = shown_status_word(e.status, e.paused);
    entry["isDone"] = e.status == PeriodStatus::Done;
    entry["currentStreak"] = e.current_streak;
    // Only a done period blocks marking, so a missed or paused period can still be marked.
    entry["canMark"] = e.status != PeriodStatus::Done;
    // The pause key is left out entirely when no run holds today, not set to null.
    if (e.pause) entry["pause"] = to_json(*e.pause);
    challenges.push_back(std::move(entry));
  }
  Json summary = Json::object();
  summary["done"] = s.challenges.done;
  summary["total"] = s.challenges.total();
  summary["currentStreak"] = s.challenges.streaks.current;
  summary["globalStreak"] = s.challenges.streaks.longest;

  Json::array_t tasks;
  tasks.reserve(s.open_tasks.size());
  std::int64_t overdue = 0;
  std::int64_t due_today = 0;
  for (Task& t : s.open_tasks) {
    // Every task here is open, hence false; it is classified before being moved into its view
    // object.
    auto urgency = classify(false, t.due_date, s.date);
    if (urgency == UrgencyClass::Overdue) ++overdue;
    if (urgency == UrgencyClass::Today) ++due_today;
    tasks.push_back(to_view_json(std::move(t), s.date));
  }
  Json alerts = Json::object();
  alerts["overdueCount"] = overdue;
  alerts["dueTodayCount"] = due_today;
  // Excused entries are left out, so pending is the counted entries minus the done ones.
  alerts["pendingTodayCount"] = s.challenges.pending();

  Json out = Json::object();
  out["date"] = format_date(s.date);
  out["challenges"] = std::move(challenges);
  out["summary"] = std::move(summary);
  out["tasks"] = Json(std::move(tasks));
  out["alerts"] = std::move(alerts);
  return out;
}

}  // namespace brivel
