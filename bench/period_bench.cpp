// Listing every period of the largest challenges that validation accepts, and the cost of the
// single calendar questions that every command asks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "base/date.hpp"
#include "lib/clock.hpp"
#include "logic/period.hpp"

namespace brivel {
namespace {

// The period total given to every capped calendar below. BM_BuildCalendar cycles its total through
// 1 up to this value.
constexpr int64_t kMaxTotalPeriods = 100000;
constexpr Date kStart = Date::ymd(2026, 11, 4);  // a Wednesday, so weekly period 0 is clipped
// The end date for the end-dated calendars and for BM_BuildCalendar.
constexpr Date kLastValidDate = Date::ymd(2100, 12, 31);

// Lists periods 0, 1, ... until the first index without an effective period, as a caller listing
// a whole challenge does.
void list_all_periods(benchmark::State& state, const PeriodCalendar& calendar) {
  // When period_count has no value, the expectation becomes 0, so any listed period fails the
  // check after timing.
  const int64_t expected = calendar.period_count().value_or(0);
  int64_t listed = 0;
  for (auto _ : state) {
    // Reset on each pass, so the final check sees the count from the last timed pass only.
    listed = 0;
    for (int64_t i = 0;; ++i) {
      const std::optional<Period> period = calendar.effective_period(i);
      // The first missing index is the loop's only exit.
      if (!period) break;
      benchmark::DoNotOptimize(period->last);
      ++listed;
    }
  }
  // The check runs after the timed loop, so the comparison adds nothing to the measured time.
  if (listed != expected) state.SkipWithError("listed a different number of periods than counted");
  state.counters["periods"] = static_cast<double>(listed);
  // Items are iterations times periods, so the reported rate reads as periods per second.
  state.SetItemsProcessed(state.iterations() * listed);
}

void BM_ListDaily100000(benchmark::State& state) {
  list_all_periods(state,
                   PeriodCalendar(Periodicity::Daily, 1, kStart, std::nullopt, kMaxTotalPeriods));
}
BENCHMARK(BM_ListDaily100000)->Unit(benchmark::kMillisecond);

void BM_ListWeekly100000(benchmark::State& state) {
  list_all_periods(state,
                   PeriodCalendar(Periodicity::Weekly, 1, kStart, std::nullopt, kMaxTotalPeriods));
}
BENCHMARK(BM_ListWeekly100000)->Unit(benchmark::kMillisecond);

void BM_ListCustom100000(benchmark::State& state) {
  list_all_periods(state, PeriodCalendar(Periodicity::Custom, state.range(0), kStart, std::nullopt,
                                         kMaxTotalPeriods));
}
// Each argument reaches the calendar through state.range(0), giving custom periods of 3 and of 365
// days.
BENCHMARK(BM_ListCustom100000)->Arg(3)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_ListDailyTodayTo2100(benchmark::State& state) {
  // Starting from the real current date, the number of listed periods depends on the day the
  // benchmark runs.
  const Date today = SystemClock().today();
  list_all_periods(state,
                   PeriodCalendar(Periodicity::Daily, 1, today, kLastValidDate, std::nullopt));
}
BENCHMARK(BM_ListDailyTodayTo2100)->Unit(benchmark::kMillisecond);

// The longest daily challenge an end date allows.
void BM_ListDaily1900To2100(benchmark::State& state) {
  list_all_periods(state, PeriodCalendar(Periodicity::Daily, 1, Date::ymd(1900, 1, 1),
                                         kLastValidDate, std::nullopt));
}
BENCHMARK(BM_ListDaily1900To2100)->Unit(benchmark::kMillisecond);

// Random days across the whole lifetime of a weekly challenge of 100000 periods.
std::vector<Date> lifetime_days(const PeriodCalendar& calendar) {
  // The fixed seed makes every run query the same days.
  std::mt19937_64 rng(2026);
  // This dereferences last_day, so the calendar needs a known last day. The capped weekly
  // calendars used here provide one, and the bounds include both the start and the last day.
  std::uniform_int_distribution<int64_t> pick(0,
                                              days_between(calendar.start(), *calendar.last_day()));
  std::vector<Date> days;
  days.reserve(4096);
  for (int i = 0; i < 4096; ++i) days.push_back(*add_days(calendar.start(), pick(rng)));
  return days;
}

void BM_CurrentPeriod(benchmark::State& state) {
  const PeriodCalendar calendar(Periodicity::Weekly, 1, kStart, std::nullopt, kMaxTotalPeriods);
  const std::vector<Date> days = lifetime_days(calendar);
  size_t next = 0;
  for (auto _ : state) {
    // Masking with 4095 wraps the index over the 4096 precomputed days, so next = 4096 reads entry
    // 0.
    benchmark::DoNotOptimize(calendar.current_period(days[next++ & 4095]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurrentPeriod);

void BM_PeriodsBegunBy(benchmark::State& state) {
  const PeriodCalendar calendar(Periodicity::Weekly, 1, kStart, std::nullopt, kMaxTotalPeriods);
  const std::vector<Date> days = lifetime_days(calendar);
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar.periods_begun_by(days[next++ & 4095]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeriodsBegunBy);

void BM_BuildCalendar(benchmark::State& state) {
  int64_t total = 1;
  for (auto _ : state) {
    const PeriodCalendar calendar(Periodicity::Custom, 7, kStart, kLastValidDate, total);
    benchmark::DoNotOptimize(calendar.last_day());
    // The total steps 1, 2, …, 100000 and then wraps back to 1, since 100000 % 100000 + 1 = 1.
    total = total % kMaxTotalPeriods + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildCalendar);

}  // namespace
}  // namespace brivel
