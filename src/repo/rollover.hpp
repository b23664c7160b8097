#pragma once

#include <cstdint>
#include <string_view>

#include <SQLiteCpp/Database.h>

#include "base/date.hpp"
#include "logic/challenge_rules.hpp"

namespace brivel {

struct RolloverResult {
  std::int64_t challenges_scanned = 0;
  std::int64_t periods_marked = 0;
};

// The gated run, at most once per local day (caller holds the lock): when `last_rollover_on` is
// not `today`, runs the core in one IMMEDIATE transaction (it waits for other programs' writes
// up to the busy timeout, and checks the date again once it holds the write lock). A failure
// rolls everything back and is thrown; the next call on the same day tries again. `timestamp` is
// the run's marking time.
RolloverResult rollover_if_due(SQLite::Database& db, Date today, std::string_view timestamp);

// Marks missed every past period without a mark of the active mark_missed challenges, except the
// paused ones, in order of challenge id and period index, and records `today` as
// `last_rollover_on`. Runs inside the caller's transaction.
RolloverResult rollover_core(SQLite::Database& db, Date today, std::string_view timestamp);

// For challenge `id` entered by hand, about to be stored with `fields` (`archived` or not): when
// that makes the rollover of `today` owe it more missed marks than it does now, throws the
// Validation error of check_rollover_room if those marks, the stored check-ins and the marks the
// rollover owes the other active challenges would be more than a backup file may hold.
void check_rollover_room_for(SQLite::Database& db, const std::string& id,
                             const ChallengeFields& fields, bool archived, Date today);

}  // namespace brivel
