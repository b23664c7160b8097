#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "logic/pause_rules.hpp"
#include "logic/period.hpp"

namespace brivel {

// The marks of one challenge's periods, by index; an index without a mark is pending.
class PeriodMarks {
 public:
  struct Mark {
    std::int64_t index;
    PeriodStatus status;
  };

  PeriodMarks() = default;
  // From marks in any order; of two marks of one index the later one holds.
  explicit PeriodMarks(std::vector<Mark> marks);

  // Adds or replaces the mark of `index`; cheapest in ascending order of index.
  void set(std::int64_t index, PeriodStatus status);
  PeriodStatus status(std::int64_t index) const;
  // How many periods before `index` have a mark.
  std::int64_t count_below(std::int64_t index) const {
    return std::lower_bound(marks_.begin(), marks_.end(), index,
                            [](const Mark& m, std::int64_t i) { return m.index < i; }) -
           marks_.begin();
  }
  bool done(std::int64_t index) const { return status(index) == PeriodStatus::Done; }
  // The indexes marked done, ascending.
  std::vector<std::int64_t> done_indexes() const;
  // Every mark, ascending by index.
  std::span<const Mark> all() const { return marks_; }
  // Whether period `index` is excused (see is_excused) with `paused` the challenge's paused
  // periods.
  bool excused(std::int64_t index, const PausedPeriods& paused) const {
    const PeriodStatus s = status(index);
    return s == PeriodStatus::Skipped || (s != PeriodStatus::Done && paused.contains(index));
  }

 private:
  std::vector<Mark> marks_;  // ascending by index, one per index
};

// The current streak in periods as of `today`: the period containing today (or the last one once
// the challenge has ended) counts when done; a missed current period, or an ended challenge whose
// last period is not done, gives 0; a pending current period counts 0 without breaking. Then each
// earlier done period adds 1 until the first that is not done. Excused periods (skipped, or
// paused in `paused` and not done) are stepped over: they neither break nor extend it.
std::int64_t current_streak(const PeriodCalendar& calendar, const PeriodMarks& marks, Date today,
                            const PausedPeriods& paused = kNoPausedPeriods);

// The longest run of period indexes marked done, over all time, in which nothing but excused
// periods lie between two done ones.
std::int64_t longest_streak(const PeriodMarks& marks,
                            const PausedPeriods& paused = kNoPausedPeriods);

// One active challenge as the global streaks see it.
struct ChallengeHistory {
  const PeriodCalendar* calendar;
  const PeriodMarks* marks;
  const PausedPeriods* paused = nullptr;  // none: no period paused
};

struct GlobalStreaks {
  std::int64_t current = 0;
  std::int64_t longest = 0;
};

// Day streaks over all active challenges. A day is neutral when no challenge has a period
// containing it that is not excused, perfect when every such period is done, broken otherwise;
// today, when broken, is skipped by the current streak because the day is not over. A neutral day
// neither breaks nor extends a streak.
GlobalStreaks global_streaks(std::span<const ChallengeHistory> challenges, Date today);

struct PeriodCount {
  std::int64_t done = 0;
  std::int64_t total = 0;
};

// The periods with at least one day in [from, to] clipped to the challenge's lifetime and to
// today, excused ones left out, and how many of them are done.
PeriodCount count_periods(const PeriodCalendar& calendar, const PeriodMarks& marks, Date from,
                          Date to, Date today, const PausedPeriods& paused = kNoPausedPeriods);

}  // namespace brivel
