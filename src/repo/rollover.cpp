#include "repo/rollover.hpp"

#include <algorithm>
#include <optional>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "lib/log.hpp"
#include "logic/rollover_rules.hpp"
#include "repo/challenges.hpp"
#include "repo/checkins.hpp"
#include "repo/pauses.hpp"
#include "repo/settings.hpp"

namespace brivel {

namespace {

constexpr std::string_view kLogTarget = "brivel_lib::repo::rollover";

// The date of the last completed run; none when there was none or the setting holds no date.
std::optional<Date> last_rollover_on(SQLite::Database& db) {
  std::optional<Json> last = read_setting_value(db, settings_key::kLastRolloverOn);
  if (!last || !last->is_string()) return std::nullopt;
  return parse_date(last->get<std::string>());
}

// Removes the missed marks that a run on a later date than `today` made for periods that have not
// ended by `today`: a clock that ran ahead settled periods that had not even begun.
//
// The rollover's marks are told from the user's by their dates. The rollover marks a period only
// on a day after its last one, so its marks have `marked_on` after `period_end`. A mark set by
// hand on a period that has not ended by the day it is set (the current period, done or missed)
// has `marked_on` within the period, and a done mark is never the rollover's. What the rule
// cannot tell apart is a missed mark set by hand while the clock was ahead, on a period that had
// ended by that clock and has not by `today`: such a mark is removed as well, as it settles a
// period that is still open.
//
// After this, every mark of the rollover ends before `today`; run on every earlier `today` than the
// stored date, this keeps all of them before the stored date, so a `today` on or after it has
// nothing to remove.
std::int64_t remove_unended_missed_marks(SQLite::Database& db, Date today) {
  SQLite::Statement q(db,
                      "DELETE FROM checkins WHERE status = 'missed' AND period_end >= ?1 "
                      "AND marked_on > period_end");
  q.bind(1, format_date(today));
  return q.exec();
}

}  // namespace

RolloverResult rollover_if_due(SQLite::Database& db, Date today, std::string_view timestamp) {
  if (last_rollover_on(db) == today) return {};
  // The write lock from the start: a deferred transaction that read first could not wait for
  // another program's write, it would fail as soon as it tried to write itself.
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  // That program may have been another rollover.
  if (last_rollover_on(db) == today) return {};
  RolloverResult result = rollover_core(db, today, timestamp);
  tx.commit();
  return result;
}

RolloverResult rollover_core(SQLite::Database& db, Date today, std::string_view timestamp) {
  if (const std::optional<Date> last = last_rollover_on(db); last && today < *last) {
    const std::int64_t removed = remove_unended_missed_marks(db, today);
    log::warn(kLogTarget, "the date went back since the last rollover",
              {{"last_rollover_on", format_date(*last)},
               {"today", format_date(today)},
               {"missed_marks_removed", removed}});
  }
  std::vector<Challenge> challenges = list_challenges(db, ChallengeFilter::Active);
  // The database numbers the new marks in the order they are written: by challenge id (byte-wise),
  // then period index.
  std::ranges::sort(challenges, {}, &Challenge::id);
  const MarksByChallenge marks = read_marks(db);
  const PauseBook pauses = read_pause_book(db);

  RolloverResult result;
  // Each mark is written as soon as it is known, through one prepared statement: however many
  // periods a long absence left, the memory stays that of one row.
  CheckinInserter inserter(db);
  NewCheckin mark;
  mark.status = PeriodStatus::Missed;
  mark.marked_at = timestamp;
  mark.marked_on = format_date(today);
  for (const Challenge& c : challenges) {
    auto start = parse_date(c.fields.start_date);
    if (!start || *start > today) continue;
    ++result.challenges_scanned;
    if (c.fields.missed_policy != MissedPolicy::MarkMissed) continue;
    const PeriodCalendar calendar = calendar_of(c);
    const std::int64_t settle = periods_to_settle(calendar, today);
    const PeriodMarks& own = marks_of(marks, c.id);
    // A paused period is never marked missed.
    const PausedPeriods paused(calendar, pauses.days_for(c.id));
    mark.challenge_id = c.id;
    for (std::int64_t i = 0; i < settle; ++i) {
      if (own.status(i) != PeriodStatus::Pending || paused.contains(i)) continue;
      auto period = calendar.effective_period(i);
      if (!period) continue;
      mark.period_index = i;
      mark.period_start = format_date(period->first);
      mark.period_end = format_date(period->last);
      inserter.insert(mark);
      ++result.periods_marked;
    }
  }
  write_setting(db, settings_key::kLastRolloverOn, mark.marked_on, timestamp);
  return result;
}

void check_rollover_room_for(SQLite::Database& db, const std::string& id,
                             const ChallengeFields& fields, bool archived, Date today) {
  std::vector<PeriodMarks::Mark> gathered;
  for (const Checkin& k : list_checkins(db, id)) gathered.push_back({k.period_index, k.status});
  const PeriodMarks own(std::move(gathered));
  const std::int64_t due = missed_marks_due(fields, archived, today, own);
  if (due == 0) return;  // most challenges start today or keep their periods pending
  if (std::optional<Challenge> stored = find_challenge(db, id)) {
    // A change that adds nothing (a new name, say) is never refused, however full the data is.
    if (due <= missed_marks_due(stored->fields, stored->archived_at.has_value(), today, own)) {
      return;
    }
  }
  // The rollover may not have run since other challenges were entered today.
  const MarksByChallenge marks = read_marks(db);
  std::int64_t others = count_all_checkins(db);
  for (const Challenge& c : list_challenges(db, ChallengeFilter::Active)) {
    if (c.id != id) others += missed_marks_due(c.fields, false, today, marks_of(marks, c.id));
  }
  check_rollover_room(others, due);
}

}  // namespace brivel
