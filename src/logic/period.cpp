/*
 * Maps a challenge's start, periodicity, interval, end date and period total onto numbered
 * periods, and converts the enums to and from their words. The constructor fixes the interval and
 * computes the last day once, through period_bounds. period_bounds gives a period's raw days from
 * an anchor, and index_of goes from a day back to an index. The other queries combine these two
 * with the lifetime from the start to last_day_. Overflow is stopped by the checked
 * multiplications and kMaxRawOffsetDays, and add_days answers none outside the supported range.
 */
#include "logic/period.hpp"

#include <algorithm>

namespace brivel {

std::string_view to_string(Periodicity periodicity) noexcept {
  return word_of(kPeriodicityWords, periodicity);
}

std::string_view to_string(MissedPolicy policy) noexcept {
  return word_of(kMissedPolicyWords, policy);
}

std::string_view to_string(PeriodStatus status) noexcept {
  return word_of(kPeriodStatusWords, status);
}

std::optional<Periodicity> parse_periodicity(std::string_view word) noexcept {
  return parse_word<Periodicity>(kPeriodicityWords, word);
}

std::optional<MissedPolicy> parse_missed_policy(std::string_view word) noexcept {
  return parse_word<MissedPolicy>(kMissedPolicyWords, word);
}

std::optional<PeriodStatus> parse_period_status(std::string_view word) noexcept {
  return parse_word<PeriodStatus>(kPeriodStatusWords, word);
}

// last_day_ must be initialised last, because compute_last_day reads every field that is declared
// before it.
PeriodCalendar::PeriodCalendar(Periodicity periodicity, std::optional<int64_t> interval_days,
                               Date start, std::optional<Date> end,
                               std::optional<int64_t> total_periods) noexcept
    : periodicity_(periodicity),
      interval_(periodicity == Periodicity::Custom && interval_days && *interval_days > 1
                    ? *interval_days
                    : 1),
      start_(start),
      end_(end),
      total_periods_(total_periods),
      last_day_(compute_last_day()) {}

std::optional<Period> PeriodCalendar::period_bounds(int64_t index) const noexcept {
  if (index < 0) return std::nullopt;
  // Offset of the first day from the anchor, and the length of the period minus one.
  Date anchor = start_;
  int64_t offset = 0;
  int64_t span = 0;
  switch (periodicity_) {
    case Periodicity::Daily:
      offset = index;
      break;
    case Periodicity::Weekly:
      anchor = monday_of(start_);
      // If the multiplication overflows, the answer is none instead of a wrapped offset.
      if (__builtin_mul_overflow(index, int64_t{7}, &offset)) return std::nullopt;
      span = 6;
      break;
    case Periodicity::Custom:
      if (__builtin_mul_overflow(index, interval_, &offset)) return std::nullopt;
      span = interval_ - 1;
      break;
  }
  if (offset > kMaxRawOffsetDays) return std::nullopt;
  const std::optional<Date> first = add_days(anchor, offset);
  if (!first) return std::nullopt;
  const std::optional<Date> last = add_days(*first, span);
  if (!last) return std::nullopt;
  return Period{index, *first, *last};
}

std::optional<Date> PeriodCalendar::compute_last_day() const noexcept {
  // A total of zero or less is ignored, and only the end date counts.
  if (total_periods_ && *total_periods_ > 0) {
    const std::optional<Period> final_period = period_bounds(*total_periods_ - 1);
    // When the final period has no raw bounds, the end date alone decides, and that may be none.
    if (!final_period) return end_;
    // With both given, the earlier day wins. For example, a daily challenge from day 1 with 10
    // periods and an end on day 5 ends on day 5.
    if (end_) return std::min(*end_, final_period->last);
    return final_period->last;
  }
  return end_;
}

std::optional<int64_t> PeriodCalendar::index_of(Date date) const noexcept {
  if (date < start_) return std::nullopt;
  switch (periodicity_) {
    case Periodicity::Daily:
      return days_between(start_, date);
    case Periodicity::Weekly:
      // This counts whole weeks between Mondays, so every day of a week shares its index. For
      // example, with a Wednesday start, the following Monday is index 1.
      return days_between(monday_of(start_), monday_of(date)) / 7;
    case Periodicity::Custom:
      // Integer division: with interval 3, days 0–2 from the start are period 0, and day 3 begins
      // period 1.
      return days_between(start_, date) / interval_;
  }
  return std::nullopt;
}

std::optional<int64_t> PeriodCalendar::period_index_for(Date date) const noexcept {
  if (date < start_ || !last_day_ || date > *last_day_) return std::nullopt;
  return index_of(date);
}

std::optional<int64_t> PeriodCalendar::period_count() const noexcept {
  if (!last_day_) return std::nullopt;
  // The count is the last day's index plus one. A weekly challenge from a Sunday to the next
  // Monday has 2 periods.
  const std::optional<int64_t> last_index = index_of(*last_day_);
  if (!last_index) return std::nullopt;
  return *last_index + 1;
}

std::optional<Period> PeriodCalendar::effective_period(int64_t index) const noexcept {
  const std::optional<Period> raw = period_bounds(index);
  if (!raw || !last_day_) return std::nullopt;
  // Clipping means the first weekly period begins at the start rather than on its Monday, and the
  // final period stops at the last day.
  const Date first = std::max(raw->first, start_);
  const Date last = std::min(raw->last, *last_day_);
  // This happens for indexes whose raw period lies wholly after the last day.
  if (first > last) return std::nullopt;
  return Period{index, first, last};
}

std::optional<int64_t> PeriodCalendar::periods_begun_by(Date date) const noexcept {
  if (date < start_ || !last_day_) return std::nullopt;
  // Dates after the last day are held at it, so after the end this equals the period count.
  const std::optional<int64_t> index = index_of(std::min(date, *last_day_));
  if (!index) return std::nullopt;
  return *index + 1;
}

std::optional<Period> PeriodCalendar::current_period(Date date) const noexcept {
  // Days outside the lifetime are rejected here, before any bounds are built.
  const std::optional<int64_t> index = period_index_for(date);
  if (!index) return std::nullopt;
  return effective_period(*index);
}

}  // namespace brivel
