// The rules of pauses and skipped periods: which days a set of pauses covers, which periods of a
// challenge count as paused, and which periods are excused (out of every streak and total).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/date.hpp"
#include "logic/period.hpp"
#include "logic/records.hpp"

namespace brivel {

// A run of paused days, both ends inclusive; no last day: until the person resumes.
struct DateRun {
  Date first;
  std::optional<Date> last;

  Date last_or_max() const noexcept { return last.value_or(kMaxDate); }
  friend bool operator==(const DateRun&, const DateRun&) = default;
};

// The days covered by a set of pauses: their union as sorted runs, none overlapping or touching
// another (pauses that overlap or follow one another are one pause).
class PauseDays {
 public:
  PauseDays() = default;
  // From runs in any order; a run whose last day is before its first covers nothing.
  explicit PauseDays(std::vector<DateRun> runs);

  bool empty() const noexcept { return runs_.empty(); }
  std::span<const DateRun> runs() const noexcept { return runs_; }

  // The run that contains `day`, if any.
  std::optional<DateRun> run_containing(Date day) const;

  // How many days of [first, last] the runs cover.
  std::int64_t covered_days(Date first, Date last) const;

  // Whether the runs cover at least half of the days of `period` (for a one-day period, the day).
  bool covers_half(const Period& period) const;

 private:
  std::vector<DateRun> runs_;  // ascending, disjoint, with at least one day between two runs
};

// Every pause, grouped once so that each challenge finds the ones that apply to it.
class PauseBook {
 public:
  PauseBook() = default;
  explicit PauseBook(std::span<const Pause> pauses);

  bool empty() const noexcept { return global_.empty() && own_.empty(); }
  // The pause days that apply to `challenge_id`: the pauses of every challenge and its own.
  PauseDays days_for(const std::string& challenge_id) const;

 private:
  std::vector<DateRun> global_;
  std::unordered_map<std::string, std::vector<DateRun>> own_;
};

// The periods of one calendar that count as paused, as sorted, disjoint index ranges: a period is
// paused when the pause days cover at least half of its days, counted on its effective bounds.
class PausedPeriods {
 public:
  PausedPeriods() = default;
  PausedPeriods(const PeriodCalendar& calendar, const PauseDays& days);

  bool empty() const noexcept { return ranges_.empty(); }
  bool contains(std::int64_t index) const;
  // Whether every index of [first, last] is paused; true for an empty range.
  bool contains_all(std::int64_t first, std::int64_t last) const;

  struct Range {
    std::int64_t first;
    std::int64_t last;
    friend bool operator==(const Range&, const Range&) = default;
  };
  std::span<const Range> ranges() const noexcept { return ranges_; }

 private:
  std::vector<Range> ranges_;
};

// No period paused: what the rules see without pauses.
inline const PausedPeriods kNoPausedPeriods{};

// A period is excused when it is marked skipped, or when it is paused and not marked done: it
// neither breaks nor extends a streak and is out of every total. A done mark in a pause keeps its
// credit; a missed mark in a pause is excused as well.
constexpr bool is_excused(PeriodStatus mark, bool paused) noexcept {
  return mark == PeriodStatus::Skipped || (paused && mark != PeriodStatus::Done);
}

// How a period reads to the person: its mark, "paused" for a paused period that is neither done
// nor skipped. The words of kPeriodStatusWords and "paused".
std::string_view shown_status_word(PeriodStatus mark, bool paused) noexcept;

}  // namespace brivel
