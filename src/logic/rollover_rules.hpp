// The rules of the missed-period rollover that others must know too: which periods it settles,
// how many marks it writes, and how far that may take the data.
#pragma once

#include <cstdint>

#include "base/date.hpp"
#include "logic/backup_rules.hpp"
#include "logic/challenge_rules.hpp"
#include "logic/period.hpp"
#include "logic/streaks.hpp"

namespace brivel {

// The most check-ins the data may hold once the rollover has run: what one backup file may carry,
// so that whatever the rollover writes can still be exported and imported again.
inline constexpr auto kMaxCheckinsAfterRollover = static_cast<std::int64_t>(kMaxBackupCheckins);

// How many periods the rollover of `today` settles, periods 0 to n - 1: every period before the
// one that contains `today` (the current one stays open, however close to its end), or all of
// them once the challenge has ended; none before its start or without a last day.
std::int64_t periods_to_settle(const PeriodCalendar& calendar, Date today) noexcept;

// How many periods the rollover of `today` settles for a challenge with `fields`: none when it is
// archived or keeps its periods pending, or when its dates do not parse (a challenge the rollover
// cannot judge); else periods_to_settle of its calendar.
std::int64_t periods_settled_for(const ChallengeFields& fields, bool archived, Date today);

// How many missed marks the rollover of `today` writes for a challenge with `fields` and the
// check-ins `marks`: one for each period of periods_settled_for without a mark.
std::int64_t missed_marks_due(const ChallengeFields& fields, bool archived, Date today,
                              const PeriodMarks& marks);

// Throws the Validation error (field startDate) of a challenge entered by hand for which the
// rollover would write `due` marks, when they and the `others` (the stored check-ins and the marks
// the rollover owes the other challenges) exceed kMaxCheckinsAfterRollover. A challenge that adds
// nothing always has room.
void check_rollover_room(std::int64_t others, std::int64_t due);

}  // namespace brivel
