// The stored records that the rules, the backup file and the database share, field for field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logic/challenge_rules.hpp"
#include "logic/period.hpp"

namespace brivel {

// A challenge: one row of `challenges`, one challenge of a backup file.
struct Challenge {
  std::string id;
  ChallengeFields fields;
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;
};

// A check-in, the mark of one period of one challenge: one row of `checkins`, one check-in of a
// backup file.
struct Checkin {
  std::int64_t id = 0;
  std::string challenge_id;
  std::int64_t period_index = 0;
  std::string period_start;
  std::string period_end;
  PeriodStatus status = PeriodStatus::Done;  // done or missed, never pending
  std::string marked_at;
  std::string marked_on;
};

}  // namespace brivel
