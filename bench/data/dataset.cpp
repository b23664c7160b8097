/*
 * Writes synthetic data into a Brivel database through the repository insert functions, each
 * function inside one transaction committed at its end. Challenges get ids from id_for, from
 * challenge-000000 upward. add_pauses rebuilds those ids from the spec alone to attach pause n to
 * challenge n, so it must get the same spec that generate_dataset got.
 */
#include "data/dataset.hpp"

#include <random>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/format.h>

#include "db/database.hpp"
#include "repo/challenges.hpp"
#include "repo/checkins.hpp"
#include "repo/pauses.hpp"
#include "repo/settings.hpp"
#include "repo/tasks.hpp"

namespace brivel::bench {
namespace {

constexpr std::string_view kNow = "2026-11-09T08:15:00Z";

// Zero-pads to six digits, as in task-000042, so each n of one kind gets its own id.
std::string id_for(std::string_view kind, int n) { return fmt::format("{}-{:06}", kind, n); }

}  // namespace

DatasetSize generate_dataset(const std::filesystem::path& data_dir, Date today,
                             const DatasetSpec& spec) {
  auto db = db::open(data_dir / "brivel.sqlite3").connection;
  // One generator feeds the check-in rolls and then the task due dates, so with the same seed a
  // different challenge mix also shifts every task's due date.
  std::mt19937_64 rng(spec.seed);
  std::uniform_real_distribution<double> coin(0.0, 1.0);
  DatasetSize size;
  SQLite::Transaction tx(*db);

  const Date start = *add_days(today, -365 * spec.years);
  CheckinInserter marks(*db);
  for (int n = 0; n < spec.challenges + spec.archived; ++n) {
    ChallengeFields f;
    f.name = fmt::format("Reto {}", n);
    f.start_date = format_date(*add_days(start, n % 30));
    switch (n % 5) {
      case 0:
      case 1:
      case 2:
        f.periodicity = Periodicity::Daily;
        break;
      case 3:
        f.periodicity = Periodicity::Weekly;
        f.weekly_target = 3;
        break;
      default:
        f.periodicity = Periodicity::Custom;
        f.interval_days = 2 + n % 13;
        break;
    }
    if (n % 2 == 0) {
      f.end_date = "2100-12-31";
    } else {
      f.total_periods = 100000;
    }
    f.missed_policy = n % 3 == 0 ? MissedPolicy::KeepPending : MissedPolicy::MarkMissed;
    const std::string id = id_for("challenge", n);
    insert_challenge(*db, id, f, kNow);
    if (n >= spec.challenges) set_archived(*db, id, true, kNow);
    ++size.challenges;

    Challenge c{id, f, std::nullopt, std::string(kNow), std::string(kNow)};
    PeriodCalendar calendar = calendar_of(c);
    // Every period before today's gets a roll; a challenge whose calendar has no index for today
    // gets no marks.
    const std::int64_t past = calendar.index_of(today).value_or(0);
    for (std::int64_t i = 0; i < past; ++i) {
      double roll = coin(rng);
      // With 0.8 done and 0.1 missed, a roll of 0.5 is done, 0.85 is missed, and 0.95 stays
      // pending with no row.
      if (roll >= spec.done_ratio + spec.missed_ratio) continue;
      auto period = *calendar.effective_period(i);
      marks.insert({id, i, format_date(period.first), format_date(period.last),
                    roll < spec.done_ratio ? PeriodStatus::Done : PeriodStatus::Missed,
                    std::string(kNow), format_date(period.last)});
      ++size.checkins;
    }
  }

  std::uniform_int_distribution<int> due_offset(-365, 365);
  for (int n = 0; n < spec.tasks; ++n) {
    Task t;
    t.id = id_for("task", n);
    t.title = fmt::format("Tarea {}", n);
    // Tasks 0, 7, 14 and so on have no due date.
    if (n % 7 != 0) t.due_date = add_days(today, due_offset(rng));
    t.priority = static_cast<Priority>(n % 3);
    insert_task(*db, t, kNow);
    if (n % 2 == 1) {
      auto done_day = *add_days(today, -(n % 365));
      set_task_completed_at(*db, t.id, true, format_date(done_day) + "T12:00:00Z");
    }
    ++size.tasks;
  }
  write_setting(*db, settings_key::kLastRolloverOn, format_date(today), kNow);
  tx.commit();
  return size;
}

std::int64_t add_pauses(const std::filesystem::path& data_dir, Date today,
                        const DatasetSpec& spec) {
  auto db = db::open(data_dir / "brivel.sqlite3").connection;
  SQLite::Transaction tx(*db);
  std::int64_t written = 0;
  Pause pause;
  for (int n = 0; n < spec.challenges + spec.archived; ++n) {
    pause.id = id_for("pause", n);
    pause.challenge_id = id_for("challenge", n);
    // Pause n starts 30 + 61·n days back, so n = 0 starts a month ago and, with the default 55
    // challenges, the last one (n = 54) starts about nine years ago.
    pause.start = *add_days(today, -30 - 61 * n);
    pause.end = add_days(pause.start, 13);
    insert_pause(*db, pause, kNow);
    ++written;
  }
  // This pause has no challenge, and it is the +1 in the returned count.
  pause.id = id_for("pause-all", 0);
  pause.challenge_id.reset();
  pause.start = *add_days(today, -365);
  pause.end = add_days(pause.start, 6);
  insert_pause(*db, pause, kNow);
  tx.commit();
  return written + 1;
}

void generate_absence(const std::filesystem::path& data_dir, Date today, int count, int days,
                      bool paused) {
  auto db = db::open(data_dir / "brivel.sqlite3").connection;
  SQLite::Transaction tx(*db);
  for (int n = 0; n < count; ++n) {
    ChallengeFields f;
    f.name = fmt::format("Diario {}", n);
    f.start_date = format_date(*add_days(today, -days));
    f.end_date = "2100-12-31";
    f.missed_policy = MissedPolicy::MarkMissed;
    insert_challenge(*db, id_for("absent", n), f, kNow);
    if (paused) {
      Pause pause;
      pause.id = id_for("pause", n);
      pause.challenge_id = id_for("absent", n);
      // The offset is (10·n) % days, so it always falls inside the absence: with days = 1095 and n
      // = 5 the pause starts 1045 days back and ends 29 days later.
      pause.start = *add_days(today, -days + 10 * n % days);
      pause.end = add_days(pause.start, 29);
      insert_pause(*db, pause, kNow);
    }
  }
  tx.commit();
}

}  // namespace brivel::bench
