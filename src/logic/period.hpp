// The period calendar of a challenge: how its lifetime divides into numbered periods.
//
// Every answer is an optional: "none" means the question has no answer (a date before the start,
// an index past the end, a calendar without a last day, a bound outside the supported date range).
// Every operation is constant time, allocates nothing and cannot overflow, whatever the inputs;
// the calendar does not rely on the challenge having passed validation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/date.hpp"
#include "base/words.hpp"

namespace brivel {

enum class Periodicity { Daily, Weekly, Custom };

// A policy for periods that end without a mark.
enum class MissedPolicy { MarkMissed, KeepPending };

// A stored mark is done, missed or skipped (a period the person chose not to count); pending is
// the absence of a mark and is never stored.
enum class PeriodStatus { Done, Missed, Skipped, Pending };

// The JSON and column words, in the order of the values. Parsing is exact (case-sensitive, no
// spaces). Only done, missed and skipped are ever stored.
inline constexpr std::array<std::string_view, 3> kPeriodicityWords = {"daily", "weekly", "custom"};
inline constexpr std::array<std::string_view, 2> kMissedPolicyWords = {"mark_missed",
                                                                       "keep_pending"};
inline constexpr std::array<std::string_view, 4> kPeriodStatusWords = {"done", "missed", "skipped",
                                                                       "pending"};
// The statuses a mark can have: the first three.
inline constexpr std::span<const std::string_view> kStoredStatusWords(kPeriodStatusWords.data(), 3);

std::string_view to_string(Periodicity periodicity) noexcept;
std::string_view to_string(MissedPolicy policy) noexcept;
std::string_view to_string(PeriodStatus status) noexcept;
std::optional<Periodicity> parse_periodicity(std::string_view word) noexcept;
std::optional<MissedPolicy> parse_missed_policy(std::string_view word) noexcept;
std::optional<PeriodStatus> parse_period_status(std::string_view word) noexcept;

// One period: its index and its first and last day, both inclusive.
struct Period {
  int64_t index = 0;
  Date first;
  Date last;

  constexpr bool contains(Date date) const noexcept { return first <= date && date <= last; }
  friend constexpr bool operator==(const Period&, const Period&) = default;
};

class PeriodCalendar {
 public:
  // Raw bounds are computed only for offsets of at most this many days from the anchor.
  static constexpr int64_t kMaxRawOffsetDays = 2147483647;

  // Built from the stored fields of a challenge. The interval is `interval_days` for a custom
  // challenge whose `interval_days` is above 1, and 1 in every other case (daily and weekly
  // challenges ignore it). Any combination of `end` and `total_periods` is accepted: with both,
  // the earlier last day wins; with neither, the calendar has no last day.
  PeriodCalendar(Periodicity periodicity, std::optional<int64_t> interval_days, Date start,
                 std::optional<Date> end, std::optional<int64_t> total_periods) noexcept;

  Periodicity periodicity() const noexcept { return periodicity_; }
  int64_t interval() const noexcept { return interval_; }
  Date start() const noexcept { return start_; }
  std::optional<Date> end() const noexcept { return end_; }
  std::optional<int64_t> total_periods() const noexcept { return total_periods_; }

  // First and last day of period `index` ignoring the start and the last day: a weekly period is
  // always a full Monday-to-Sunday week, a custom one always `interval` days. None for a negative
  // index, an offset beyond kMaxRawOffsetDays, or a day outside the supported range.
  std::optional<Period> period_bounds(int64_t index) const noexcept;

  // The challenge's last day, or none when neither an end date nor a positive total that has
  // raw bounds is given.
  std::optional<Date> last_day() const noexcept { return last_day_; }

  // The index of the period that would contain `date`, with no upper limit; none before the start.
  // A weekly challenge numbers whole weeks: the start's own week is 0 whatever its weekday.
  std::optional<int64_t> index_of(Date date) const noexcept;

  // The index of the period that contains `date` within the challenge's lifetime.
  std::optional<int64_t> period_index_for(Date date) const noexcept;

  // The number of periods; none when there is no last day.
  std::optional<int64_t> period_count() const noexcept;

  // Period `index` clipped to the lifetime (start to last day): the bounds that are stored with a
  // mark and shown to the user. None when the index lies outside 0 .. period_count() - 1.
  std::optional<Period> effective_period(int64_t index) const noexcept;

  // How many periods have begun on or before `date` (the period count once the challenge has
  // ended); none before the start or without a last day.
  std::optional<int64_t> periods_begun_by(Date date) const noexcept;

  // The effective period that contains `date`. None both before the start and after the last day;
  // callers that must tell the two apart compare `date` with start().
  std::optional<Period> current_period(Date date) const noexcept;

 private:
  std::optional<Date> compute_last_day() const noexcept;

  // All fields are constant after construction.
  Periodicity periodicity_;
  int64_t interval_;
  Date start_;
  std::optional<Date> end_;
  std::optional<int64_t> total_periods_;
  std::optional<Date> last_day_;
};

}  // namespace brivel
