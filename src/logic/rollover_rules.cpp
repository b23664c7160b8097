/*
 * Works out how many past periods the missed-period rollover settles for a challenge and how many
 * missed marks it still owes. It also refuses a hand-entered start date whose rollover would push
 * the check-ins past the backup limit. periods_settled_for builds the calendar from the
 * challenge's text dates and defers to periods_to_settle. missed_marks_due then subtracts the
 * marks already present.
 */
#include "logic/rollover_rules.hpp"

#include <string>

#include "base/app_error.hpp"

namespace brivel {

std::int64_t periods_to_settle(const PeriodCalendar& calendar, Date today) noexcept {
  if (today < calendar.start()) return 0;
  // The current period's index equals the number of periods before it; e.g. today in period 3
  // settles periods 0 to 2.
  if (const std::optional<std::int64_t> current = calendar.period_index_for(today)) return *current;
  // After the start but in no period, every counted period is settled; value_or(0) covers a
  // calendar without a count.
  return calendar.period_count().value_or(0);
}

std::int64_t periods_settled_for(const ChallengeFields& fields, bool archived, Date today) {
  if (archived || fields.missed_policy != MissedPolicy::MarkMissed) return 0;
  const std::optional<Date> start = parse_date(fields.start_date);
  std::optional<Date> end;
  if (fields.end_date) end = parse_date(*fields.end_date);
  if (!start || (fields.end_date && !end)) return 0;
  const PeriodCalendar calendar(fields.periodicity, fields.interval_days, *start, end,
                                fields.total_periods);
  return periods_to_settle(calendar, today);
}

std::int64_t missed_marks_due(const ChallengeFields& fields, bool archived, Date today,
                              const PeriodMarks& marks) {
  const std::int64_t settle = periods_settled_for(fields, archived, today);
  // count_below(settle) counts marks on periods 0 to settle - 1; e.g. settle 5 with marks on 1 and
  // 3 leaves 3 due.
  return settle - marks.count_below(settle);
}

void check_rollover_room(std::int64_t others, std::int64_t due) {
  // Zero due always passes, even when others alone already exceed the limit.
  if (due == 0 || others + due <= kMaxCheckinsAfterRollover) return;
  throw AppError::validation_field(
      "startDate", "Con esta fecha de inicio el reto tendría " + std::to_string(due) +
                       " periodos pasados marcados como no cumplidos, y los datos superarían el "
                       "máximo de " +
                       std::to_string(kMaxCheckinsAfterRollover) +
                       " marcas que admite una copia de seguridad. Elige una fecha de inicio "
                       "más reciente.");
}

}  // namespace brivel
