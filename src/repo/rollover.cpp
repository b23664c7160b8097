#include "repo/rollover.hpp"

#include <algorithm>

#include <SQLiteCpp/Transaction.h>

#include "repo/challenges.hpp"
#include "repo/checkins.hpp"
#include "repo/settings.hpp"

namespace brivel {

namespace {

bool rolled_over_on(SQLite::Database& db, Date today) {
  std::optional<Json> last = read_setting_value(db, settings_key::kLastRolloverOn);
  if (!last || !last->is_string()) return false;
  auto date = parse_date(last->get<std::string>());
  return date && *date == today;
}

}  // namespace

RolloverResult rollover_if_due(SQLite::Database& db, Date today, std::string_view timestamp) {
  if (rolled_over_on(db, today)) return {};
  // The write lock from the start: a deferred transaction that read first could not wait for
  // another program's write, it would fail as soon as it tried to write itself.
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  // That program may have been another rollover.
  if (rolled_over_on(db, today)) return {};
  RolloverResult result = rollover_core(db, today, timestamp);
  tx.commit();
  return result;
}

RolloverResult rollover_core(SQLite::Database& db, Date today, std::string_view timestamp) {
  std::vector<Challenge> challenges = list_challenges(db, ChallengeFilter::Active);
  const MarksByChallenge marks = read_marks(db);
  const std::string today_text = format_date(today);

  RolloverResult result;
  std::vector<NewCheckin> pending;
  for (const Challenge& c : challenges) {
    auto start = parse_date(c.fields.start_date);
    if (!start || *start > today) continue;
    ++result.challenges_scanned;
    if (c.fields.missed_policy != MissedPolicy::MarkMissed) continue;
    PeriodCalendar calendar = calendar_of(c);
    std::int64_t settle = 0;
    if (auto current = calendar.period_index_for(today)) {
      settle = *current;  // the current period stays open, however close to its end
    } else {
      settle = calendar.period_count().value_or(0);
    }
    const PeriodMarks& own = marks_of(marks, c.id);
    for (std::int64_t i = 0; i < settle; ++i) {
      if (own.status(i) != PeriodStatus::Pending) continue;
      auto period = calendar.effective_period(i);
      if (!period) continue;
      pending.push_back({c.id, i, format_date(period->first), format_date(period->last),
                         PeriodStatus::Missed, std::string(timestamp), today_text});
    }
  }
  std::ranges::sort(pending, [](const NewCheckin& a, const NewCheckin& b) {
    return a.challenge_id != b.challenge_id ? a.challenge_id < b.challenge_id
                                            : a.period_index < b.period_index;
  });
  CheckinInserter inserter(db);
  for (const NewCheckin& mark : pending) inserter.insert(mark);
  result.periods_marked = static_cast<std::int64_t>(pending.size());
  write_setting(db, settings_key::kLastRolloverOn, today_text, timestamp);
  return result;
}

}  // namespace brivel
