/*
 * Keeps each challenge's marks in a vector sorted by period index, with one mark per index, and
 * derives streaks and counts from them. Lookups binary-search that vector, so the constructor and
 * set must keep it sorted and unique; a missing index reads as pending. current_streak walks back
 * from today's period, and longest_streak walks forward over the marks. global_streaks folds every
 * challenge into one status per day, and count_periods tallies a date range. In every one of them
 * an excused period (skipped, or paused and not done) neither breaks nor extends a run.
 */
#include "logic/streaks.hpp"

#include <algorithm>
#include <utility>

namespace brivel {

PeriodMarks::PeriodMarks(std::vector<Mark> marks) : marks_(std::move(marks)) {
  // Marks read in storage order usually come strictly ascending already.
  auto out_of_order = std::ranges::adjacent_find(
      marks_, [](const Mark& a, const Mark& b) { return a.index >= b.index; });
  if (out_of_order == marks_.end()) return;
  // stable_sort keeps the input order among equal indexes, so after reversing, the later mark of
  // each index comes first and unique keeps it; e.g. [(2,Done),(1,Missed),(2,Skipped)] ends as
  // [(1,Missed),(2,Skipped)].
  std::ranges::stable_sort(marks_, {}, &Mark::index);
  // Keep the last mark of each index: reverse, keep the first of each run, reverse back.
  std::ranges::reverse(marks_);
  auto dropped = std::ranges::unique(marks_, {}, &Mark::index);
  marks_.erase(dropped.begin(), dropped.end());
  std::ranges::reverse(marks_);
}

void PeriodMarks::set(std::int64_t index, PeriodStatus status) {
  // Appending past the last index is the common case and needs no search.
  if (marks_.empty() || marks_.back().index < index) {
    marks_.push_back({index, status});
    return;
  }
  auto it = std::ranges::lower_bound(marks_, index, {}, &Mark::index);
  if (it != marks_.end() && it->index == index) {
    it->status = status;
  } else {
    // Inserting at lower_bound keeps the vector ascending.
    marks_.insert(it, {index, status});
  }
}

PeriodStatus PeriodMarks::status(std::int64_t index) const {
  auto it = std::ranges::lower_bound(marks_, index, {}, &Mark::index);
  return it != marks_.end() && it->index == index ? it->status : PeriodStatus::Pending;
}

std::vector<std::int64_t> PeriodMarks::done_indexes() const {
  std::vector<std::int64_t> out;
  for (const Mark& m : marks_) {
    if (m.status == PeriodStatus::Done) out.push_back(m.index);
  }
  return out;
}

std::int64_t current_streak(const PeriodCalendar& calendar, const PeriodMarks& marks, Date today,
                            const PausedPeriods& paused) {
  std::int64_t reference = 0;
  std::int64_t count = 0;
  if (auto current = calendar.current_period(today)) {
    reference = current->index;
    PeriodStatus s = marks.status(reference);
    // A missed current period breaks the streak unless it is paused; a pending one counts 0 but
    // still lets earlier periods through.
    if (s == PeriodStatus::Missed && !paused.contains(reference)) return 0;
    count = s == PeriodStatus::Done ? 1 : 0;
  } else if (auto last = calendar.last_day(); last && today > *last && today >= calendar.start()) {
    auto periods = calendar.period_count();
    if (!periods || *periods < 1) return 0;
    reference = *periods - 1;
    if (marks.done(reference)) {
      count = 1;
    } else if (!marks.excused(reference, paused)) {
      return 0;
    }
  } else {
    return 0;
  }
  // Walks back from the period before the reference; excused periods neither add to the count nor
  // stop it.
  for (std::int64_t i = reference - 1; i >= 0; --i) {
    if (marks.done(i)) {
      ++count;
    } else if (!marks.excused(i, paused)) {
      break;
    }
  }
  return count;
}

std::int64_t longest_streak(const PeriodMarks& marks, const PausedPeriods& paused) {
  std::int64_t best = 0;
  std::int64_t run = 0;
  std::int64_t previous = -1;  // the index of the mark before, or -1
  for (const PeriodMarks::Mark& m : marks.all()) {
    // The periods between two marks have none: only a pause lets the run through them.
    if (!paused.contains_all(previous + 1, m.index - 1)) run = 0;
    switch (m.status) {
      case PeriodStatus::Done:
        best = std::max(best, ++run);
        break;
      case PeriodStatus::Missed:
        // A paused missed period leaves the run as it is.
        if (!paused.contains(m.index)) run = 0;
        break;
      case PeriodStatus::Skipped:
      case PeriodStatus::Pending:
        break;
    }
    previous = m.index;
  }
  return best;
}

GlobalStreaks global_streaks(std::span<const ChallengeHistory> challenges, Date today) {
  std::optional<Date> earliest;
  for (const ChallengeHistory& c : challenges) {
    // The earliest first day of any challenge's effective period 0 starts the day scan.
    if (auto first = c.calendar->effective_period(0)) {
      if (!earliest || first->first < *earliest) earliest = first->first;
    }
  }
  if (!earliest || *earliest > today) return {};

  enum class Day : unsigned char { Neutral, Perfect, Broken };
  // Both ends are inclusive: earliest equal to today gives 1 day.
  const std::int64_t days = days_between(*earliest, today) + 1;
  std::vector<Day> status(static_cast<std::size_t>(days), Day::Neutral);
  for (std::int64_t k = 0; k < days; ++k) {
    const Date d = *add_days(*earliest, k);
    Day day = Day::Neutral;
    for (const ChallengeHistory& c : challenges) {
      auto index = c.calendar->period_index_for(d);
      if (!index) continue;
      // A done period makes the day perfect unless a later challenge breaks it. A breaking
      // challenge settles the day at once. Without paused periods, only a skip excuses.
      if (c.marks->done(*index)) {
        day = Day::Perfect;
      } else if (c.paused == nullptr ? c.marks->status(*index) != PeriodStatus::Skipped
                                     : !c.marks->excused(*index, *c.paused)) {
        day = Day::Broken;
        break;
      }
    }
    status[static_cast<std::size_t>(k)] = day;
  }

  GlobalStreaks out;
  // Counting back from today: a broken today is passed over because the day is not over, an
  // earlier broken day ends the streak, and neutral days are skipped.
  for (std::int64_t k = days - 1; k >= 0; --k) {
    Day day = status[static_cast<std::size_t>(k)];
    if (day == Day::Perfect) ++out.current;
    if (day == Day::Broken && k != days - 1) break;
  }
  std::int64_t run = 0;
  for (Day day : status) {
    if (day == Day::Perfect) out.longest = std::max(out.longest, ++run);
    if (day == Day::Broken) run = 0;
  }
  return out;
}

PeriodCount count_periods(const PeriodCalendar& calendar, const PeriodMarks& marks, Date from,
                          Date to, Date today, const PausedPeriods& paused) {
  // An inverted range, or one that starts after today, counts nothing.
  if (to < from || today < from) return {};
  auto last = calendar.last_day();
  if (!last) return {};
  const Date start = std::max(from, calendar.start());
  // Clips the range to the challenge's start, its last day and today; e.g. a from before the start
  // begins at the start.
  const Date end = std::min({to, today, *last});
  if (start > end) return {};
  auto first_index = calendar.index_of(start);
  auto last_index = calendar.index_of(end);
  if (!first_index || !last_index) return {};
  PeriodCount out;
  // total starts as every period touching the clipped range, and excused ones are then removed; a
  // done period is never excused.
  out.total = *last_index - *first_index + 1;
  for (std::int64_t i = *first_index; i <= *last_index; ++i) {
    if (marks.done(i)) {
      ++out.done;
    } else if (marks.excused(i, paused)) {
      --out.total;
    }
  }
  return out;
}

}  // namespace brivel
