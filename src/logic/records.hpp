// The stored records that the rules, the backup file and the database share, field for field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/date.hpp"
#include "logic/challenge_rules.hpp"
#include "logic/period.hpp"
#include "logic/urgency.hpp"

namespace brivel {

// A challenge: one row of `challenges`, one challenge of a backup file.
struct Challenge {
  std::string id;
  ChallengeFields fields;
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;

  friend bool operator==(const Challenge&, const Challenge&) = default;
};

// A check-in, the mark of one period of one challenge: one row of `checkins`, one check-in of a
// backup file.
struct Checkin {
  std::int64_t id = 0;
  std::string challenge_id;
  std::int64_t period_index = 0;
  std::string period_start;
  std::string period_end;
  PeriodStatus status = PeriodStatus::Done;  // done, missed or skipped, never pending
  std::string marked_at;
  std::string marked_on;

  friend bool operator==(const Checkin&, const Checkin&) = default;
};

// A task: one row of `tasks`, one task of a backup file.
struct Task {
  std::string id;
  std::string title;
  std::optional<std::string> notes;
  std::optional<Date> due_date;
  Priority priority = Priority::Medium;
  std::optional<std::string> completed_at;
  std::string created_at;
  std::string updated_at;

  bool completed() const { return completed_at.has_value(); }
  // The due date as the column and the backup file hold it (YYYY-MM-DD).
  std::optional<std::string> due_text() const {
    return due_date ? std::optional(format_date(*due_date)) : std::nullopt;
  }

  friend bool operator==(const Task&, const Task&) = default;
};

// A pause: one row of `pauses`. The periods it covers count neither for nor against the
// challenge (see the pause rules). `challenge_id` none means every challenge.
struct Pause {
  std::string id;
  std::optional<std::string> challenge_id;
  Date start;
  std::optional<Date> end;  // none: until the person resumes
  std::string created_at;
  std::string updated_at;

  friend bool operator==(const Pause&, const Pause&) = default;
};

// A note on one period of one challenge, with or without a mark: one row of `period_notes`.
struct PeriodNote {
  std::string challenge_id;
  std::int64_t period_index = 0;
  std::string note;  // trimmed, 1 to 500 characters
  std::string updated_at;

  friend bool operator==(const PeriodNote&, const PeriodNote&) = default;
};

}  // namespace brivel
