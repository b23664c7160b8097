#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/app_error.hpp"
#include "logic/period.hpp"

namespace brivel {

// The fields of a challenge that its rules judge, dates as the text that was sent or stored.
struct ChallengeFields {
  std::string name;
  std::optional<std::string> description;
  Periodicity periodicity = Periodicity::Daily;
  std::int64_t interval_days = 1;
  std::string start_date;
  std::optional<std::string> end_date;
  std::optional<std::int64_t> total_periods;
  std::optional<std::int64_t> weekly_target;
  MissedPolicy missed_policy = MissedPolicy::KeepPending;

  friend bool operator==(const ChallengeFields&, const ChallengeFields&) = default;
};

// The longest name of a challenge, in characters after trimming; the backup checks share it.
inline constexpr std::size_t kMaxChallengeNameChars = 120;
inline constexpr std::int64_t kMaxTotalPeriods = 100000;
inline constexpr Date kFirstChallengeDate = Date::ymd(1900, 1, 1);
inline constexpr Date kLastChallengeDate = Date::ymd(2100, 12, 31);

// Throws the Validation error of the first failing rule, in the order of a new challenge: name,
// start date format, end date format, the date range group, weekly target, the interval group.
void validate_new_challenge(const ChallengeFields& c);

// Throws the first failing rule for the merged values of an update, in its order: name (only when
// the update carries one), start format, end format, the interval group, the date range group,
// weekly target. Stored dates always pass their format rule, so checking the merged dates is the
// same as checking only the ones that were sent.
void validate_challenge_update(const ChallengeFields& merged, bool name_given);

}  // namespace brivel

namespace brivel {

// What extend_challenge asks for: a later end date, or more periods, as sent.
struct ChallengeExtension {
  std::optional<std::string> end_date;
  std::optional<std::int64_t> total_periods;
};

// Throws the Validation error of the first failing rule of an extension that needs only what was
// sent: exactly one of the two (field endDate, with the messages of a new challenge), the end
// date's format and range, the number of periods at most kMaxTotalPeriods.
void validate_extension(const ChallengeExtension& extension);

// The fields of the challenge `stored` moved to the end the extension asks for, nothing else
// changed. Throws the Validation error, on the field that was sent, of an extension of the other
// kind than the challenge's lifetime (an end date for a challenge counted in periods, or the
// reverse) or one that does not move the end later. For an extension that passed
// validate_extension.
ChallengeFields extended_fields(const ChallengeFields& stored, const ChallengeExtension& extension);

// The Validation error, on `field`, of an extension that would make the rollover mark more missed
// periods than the data may hold (see check_rollover_room).
AppError extension_rollover_error(std::string_view field);

}  // namespace brivel
