/*
 * Merges pause dates into disjoint runs of days and works out which periods of a challenge's
 * calendar those runs pause. PauseBook sorts the stored pauses into those for every challenge and
 * each challenge's own. days_for joins the global pauses with one challenge's, and PauseDays sorts
 * and merges them. PausedPeriods then goes run by run and keeps the calendar periods that the days
 * cover by at least half. shown_status_word reads the paused flag together with a period's mark.
 */
#include "logic/pause_rules.hpp"

#include <algorithm>
#include <utility>

namespace brivel {

PauseDays::PauseDays(std::vector<DateRun> runs) {
  // A run that ends before it starts is dropped, so it can never stretch a merge.
  std::erase_if(runs, [](const DateRun& r) { return r.last && *r.last < r.first; });
  // Once sorted by first day, a run can only join the last merged one. For example, 3–5 and 6–9
  // touch (5 + 1 ≥ 6) and become 3–9, while 3–5 and 7–9 stay apart.
  std::ranges::sort(runs, {}, &DateRun::first);
  for (const DateRun& r : runs) {
    if (!runs_.empty()) {
      DateRun& back = runs_.back();
      // Overlapping or touching: the day after the last one is the next run's first or later.
      if (!back.last || back.last->day_number() + 1 >= r.first.day_number()) {
        // An open-ended back already reaches every later day. Otherwise the later end is kept, and
        // an open end wins.
        if (back.last && (!r.last || *r.last > *back.last)) back.last = r.last;
        continue;
      }
    }
    runs_.push_back(r);
  }
}

namespace {

// The first run whose last day is on or after `day`.
std::vector<DateRun>::const_iterator first_ending_on_or_after(const std::vector<DateRun>& runs,
                                                              Date day) {
  // The runs are disjoint and ascending, so their last days ascend too, which lets a binary search
  // on them work.
  return std::ranges::lower_bound(runs, day, {}, [](const DateRun& r) { return r.last_or_max(); });
}

}  // namespace

std::optional<DateRun> PauseDays::run_containing(Date day) const {
  auto it = first_ending_on_or_after(runs_, day);
  // The first run that ends on or after the day contains it, unless that run starts later.
  if (it == runs_.end() || it->first > day) return std::nullopt;
  return *it;
}

std::int64_t PauseDays::covered_days(Date first, Date last) const {
  std::int64_t covered = 0;
  // Only runs that overlap [first, last] are visited, and each is clipped to the range. For
  // example, runs 1–4 and 8–20 over days 3–10 give 2 + 3 = 5.
  for (auto it = first_ending_on_or_after(runs_, first); it != runs_.end() && it->first <= last;
       ++it) {
    const Date from = std::max(first, it->first);
    const Date to = std::min(last, it->last_or_max());
    covered += days_between(from, to) + 1;
  }
  return covered;
}

bool PauseDays::covers_half(const Period& period) const {
  if (runs_.empty()) return false;
  const std::int64_t days = days_between(period.first, period.last) + 1;
  // Doubling instead of halving keeps odd lengths exact. A 7-day week needs 4 covered days (8 ≥
  // 7), and 3 covered days are not enough (6 < 7).
  return covered_days(period.first, period.last) * 2 >= days;
}

PauseBook::PauseBook(std::span<const Pause> pauses) {
  for (const Pause& p : pauses) {
    (p.challenge_id ? own_[*p.challenge_id] : global_).push_back({p.start, p.end});
  }
}

PauseDays PauseBook::days_for(const std::string& challenge_id) const {
  if (empty()) return {};
  std::vector<DateRun> runs = global_;
  if (auto own = own_.find(challenge_id); own != own_.end()) {
    runs.insert(runs.end(), own->second.begin(), own->second.end());
  }
  return PauseDays(std::move(runs));
}

PausedPeriods::PausedPeriods(const PeriodCalendar& calendar, const PauseDays& days) {
  const std::optional<Date> last_day = calendar.last_day();
  // Nothing is paused when there are no pause days, no last day, or a last day before the start.
  if (days.empty() || !last_day || *last_day < calendar.start()) return;
  auto paused = [&](std::int64_t index) {
    const std::optional<Period> period = calendar.effective_period(index);
    return period && days.covers_half(*period);
  };
  // Within one run every period between the ones holding its ends lies wholly inside it; the two
  // end periods may share days with other runs, so they are judged on all of them.
  for (const DateRun& run : days.runs()) {
    // Each run is clipped to the lifetime, and an open run reaches the last day.
    const Date from = std::max(run.first, calendar.start());
    const Date to = std::min(run.last_or_max(), *last_day);
    if (from > to) continue;
    const std::optional<std::int64_t> lo = calendar.index_of(from);
    const std::optional<std::int64_t> hi = calendar.index_of(to);
    if (!lo || !hi) continue;
    // The end periods of a run count only when covered by half; otherwise the range shrinks by one
    // on that side. For example, a run from Thursday to the next Wednesday in a weekly calendar
    // covers 4 days of the first week and 3 of the second, so only the first week counts unless
    // other runs add days.
    const std::int64_t first = paused(*lo) ? *lo : *lo + 1;
    const std::int64_t last = paused(*hi) ? *hi : *hi - 1;
    if (first > last) continue;
    // Runs ascend, so the ranges come in order. A range that touches or overlaps the previous one
    // is merged into it.
    if (!ranges_.empty() && ranges_.back().last + 1 >= first) {
      ranges_.back().last = std::max(ranges_.back().last, last);
    } else {
      ranges_.push_back({first, last});
    }
  }
}

bool PausedPeriods::contains(std::int64_t index) const { return contains_all(index, index); }

bool PausedPeriods::contains_all(std::int64_t first, std::int64_t last) const {
  if (first > last) return true;
  // This finds the first range that ends at or after first. The whole span must lie inside that
  // one range, since touching ranges were merged when they were built.
  auto it = std::ranges::lower_bound(ranges_, first, {}, &Range::last);
  return it != ranges_.end() && it->first <= first && last <= it->last;
}

std::string_view shown_status_word(PeriodStatus mark, bool paused) noexcept {
  // A done or skipped mark shows as it is, even inside a pause.
  if (paused && mark != PeriodStatus::Done && mark != PeriodStatus::Skipped) return "paused";
  return to_string(mark);
}

}  // namespace brivel
