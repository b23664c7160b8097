/*
 * Answers the statistics views from challenges, their check-in marks and their pauses.
 * stats_overview and stats_series call read_active once to read every active challenge into an
 * ActiveSet whose four vectors are index-aligned, then count outside that read. stats_challenge
 * builds the same pieces for one challenge by id. count_periods does the counting, the streak
 * helpers compute streaks and percentage gives the ratios. Date ranges pass through check_range.
 * The heatmap turns sparse per-day activity counts into one entry for every day of the range, each
 * with a level from 0 to 4.
 */
#include "commands/stats.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "db/state.hpp"
#include "lib/clock.hpp"
#include "logic/date_field.hpp"
#include "logic/percent.hpp"
#include "repo/activity.hpp"
#include "repo/pauses.hpp"
#include "repo/today.hpp"

namespace brivel::commands {
namespace {

// Both ends are inclusive; once check_range has passed, from is never after to.
struct DateRange {
  Date from;
  Date to;
};

// The longest range one call accepts: a hundred years of 365.25 days. No view asks for more
// than one year, and the heatmap's answer grows with every day of its range.
constexpr std::int64_t kMaxRangeDays = 36525;

// Checks run in order: from's format, to's format, then order, then length. The day-number
// difference must stay below 36525. A difference of 36524 passes and covers 36525 days counting
// both ends; a difference of 36525 is refused.
DateRange check_range(const std::string& from, const std::string& to) {
  DateRange r{check_date_field(from, "from"), check_date_field(to, "to")};
  if (r.to < r.from) {
    throw AppError::validation_field(
        "from", "La fecha de inicio no puede ser posterior a la fecha de fin.");
  }
  if (r.to.day_number() - r.from.day_number() >= kMaxRangeDays) {
    throw AppError::validation_field("to", "El rango de fechas no puede superar los 100 años.");
  }
  return r;
}

std::pair<std::string, std::string> decode_range(const Json& value) {
  ObjectReader r(value, "StatsRangeDto");
  return {r.required<std::string>("from"), r.required<std::string>("to")};
}

// Active challenges with their calendars and marks, read once under the lock.
struct ActiveSet {
  std::vector<Challenge> challenges;
  std::vector<PeriodCalendar> calendars;
  std::vector<PeriodMarks> marks;
  std::vector<PausedPeriods> paused;

  // The histories point into this set's vectors, so they are valid only while the set lives and
  // its vectors are not changed.
  std::vector<ChallengeHistory> histories() const {
    std::vector<ChallengeHistory> out;
    for (std::size_t i = 0; i < challenges.size(); ++i) {
      out.push_back({&calendars[i], &marks[i], &paused[i]});
    }
    return out;
  }
};

// Fills the four vectors in list_challenges order, so index i names the same challenge in each.
// Marks are moved out of the grouped map, and a challenge with no check-ins gets empty marks.
ActiveSet read_active(SQLite::Database& db) {
  ActiveSet set;
  set.challenges = list_challenges(db, ChallengeFilter::Active);
  MarksByChallenge grouped = read_marks(db);
  const PauseBook pauses = read_pause_book(db);
  for (const Challenge& c : set.challenges) {
    set.calendars.push_back(calendar_of(c));
    set.paused.emplace_back(set.calendars.back(), pauses.days_for(c.id));
    auto it = grouped.find(c.id);
    set.marks.push_back(it == grouped.end() ? PeriodMarks() : std::move(it->second));
  }
  return set;
}

// Counts cover only the range. The current streak is measured against today and the longest over
// all marks, so streaks ignore the range. stats_overview passes an accumulator for the global
// percentage; stats_challenge passes null.
Json challenge_stats(const Challenge& c, const PeriodCalendar& calendar, const PeriodMarks& marks,
                     const PausedPeriods& paused, DateRange range, Date today, PeriodCount* sum) {
  PeriodCount count = count_periods(calendar, marks, range.from, range.to, today, paused);
  if (sum != nullptr) {
    sum->done += count.done;
    sum->total += count.total;
  }
  Json out = Json::object();
  out["challengeId"] = c.id;
  out["name"] = c.fields.name;
  out["done"] = count.done;
  out["total"] = count.total;
  out["percentage"] = percent_json(percentage(count.done, count.total));
  out["currentStreak"] = current_streak(calendar, marks, today, paused);
  out["maxStreak"] = longest_streak(marks, paused);
  return out;
}

enum class Granularity { Weekly, Monthly };
constexpr std::array<std::string_view, 2> kGranularityWords = {"weekly", "monthly"};

// Worked: 0 or less gives 0, 1 gives 1, 2 to 3 give 2, 4 to 6 give 3, and 7 or more give 4.
int heat_level(std::int64_t count) {
  if (count <= 0) return 0;
  if (count == 1) return 1;
  if (count <= 3) return 2;
  if (count <= 6) return 3;
  return 4;
}

// The first day of the month `back` months before the month of `d`.
Date month_start(Date d, std::int64_t back) {
  // Counts months from year zero so the subtraction can cross years. For a March date with back 3:
  // 12*Y + 2 - 3 = 12*(Y-1) + 11, which is December of the year before. back -1 yields the first
  // day of the next month.
  std::int64_t months = d.year() * 12 + (d.month() - 1) - back;
  return *Date::from_ymd(months / 12, static_cast<int>(months % 12) + 1, 1);
}

}  // namespace

Json today_snapshot(const CommandContext& context, const Args&) {
  const Date today = context.clock.today();
  const std::string now = context.clock.now_utc();
  return to_json(context.state().db.with(
      [&](SQLite::Database& db) { return build_today_snapshot(db, today, now); }));
}

Json stats_challenge(const CommandContext& context, const Args& args) {
  // Unlike read_active, this reads the challenge by id with no active filter, and reads only this
  // challenge's check-ins and pauses.
  auto id = args.required<std::string>("challengeId");
  auto [from, to] = args.decode("range", decode_range);
  DateRange range = check_range(from, to);
  const Date today = context.clock.today();
  return context.state().db.with([&](SQLite::Database& db) {
    Challenge c = get_challenge(db, id);
    PeriodMarks marks;
    for (const Checkin& k : list_checkins(db, id)) marks.set(k.period_index, k.status);
    const PeriodCalendar calendar = calendar_of(c);
    const PausedPeriods paused(calendar, PauseBook(list_pauses_for(db, id)).days_for(id));
    return challenge_stats(c, calendar, marks, paused, range, today, nullptr);
  });
}

Json stats_overview(const CommandContext& context, const Args& args) {
  auto [from, to] = args.decode("range", decode_range);
  DateRange range = check_range(from, to);
  const Date today = context.clock.today();
  ActiveSet set = context.state().db.with([](SQLite::Database& db) { return read_active(db); });

  // Global streaks use every active challenge; the history pointers refer to set, which lives to
  // the end of this call.
  GlobalStreaks streaks = global_streaks(set.histories(), today);
  // An index list is sorted instead of the vectors so the four stay aligned. The output is ordered
  // by challenge id, and the stable sort keeps read order for equal ids.
  std::vector<std::size_t> order(set.challenges.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(
      order, {}, [&](std::size_t i) -> const std::string& { return set.challenges[i].id; });
  PeriodCount sum;
  Json per_challenge = Json::array();
  for (std::size_t i : order) {
    per_challenge.push_back(challenge_stats(set.challenges[i], set.calendars[i], set.marks[i],
                                            set.paused[i], range, today, &sum));
  }
  Json out = Json::object();
  out["currentStreak"] = streaks.current;
  out["maxStreak"] = streaks.longest;
  out["activeChallenges"] = static_cast<std::int64_t>(set.challenges.size());
  out["percentage"] = percent_json(percentage(sum.done, sum.total));
  out["challenges"] = std::move(per_challenge);
  return out;
}

Json stats_series(const CommandContext& context, const Args& args) {
  Granularity granularity = args.decode(
      "granularity", [](const Json& v) { return decode_word<Granularity>(v, kGranularityWords); });
  const std::int64_t buckets = args.required<std::int64_t>("buckets");
  // Bounds are inclusive: 1 and 1000 are accepted, 0 and 1001 are refused.
  if (buckets < 1 || buckets > 1000) {
    throw AppError::validation_field("buckets", "El número de cubos debe estar entre 1 y 1000.");
  }
  const Date today = context.clock.today();
  ActiveSet set = context.state().db.with([](SQLite::Database& db) { return read_active(db); });

  Json out = Json::array();
  std::optional<float> previous;
  for (std::int64_t i = 0; i < buckets; ++i) {
    // Buckets come out oldest first. i = 0 takes back = buckets - 1, and the last bucket (back 0)
    // is the one holding today.
    const std::int64_t back = buckets - 1 - i;
    Date start;
    Date end;
    std::string label;
    if (granularity == Granularity::Weekly) {
      start = *add_days(monday_of(today), -7 * back);
      end = *add_days(start, 6);
      IsoWeek w = iso_week(start);
      label = fmt::format("{:04}-W{:02}", w.year, w.week);
    } else {
      start = month_start(today, back);
      // The month ends on the day before the first day of the following month. For the current
      // month, back - 1 is -1, so month_start returns next month's first day.
      end = *add_days(month_start(today, back - 1), -1);
      label = fmt::format("{:04}-{:02}", start.year(), start.month());
    }
    PeriodCount sum;
    for (std::size_t c = 0; c < set.challenges.size(); ++c) {
      PeriodCount n =
          count_periods(set.calendars[c], set.marks[c], start, end, today, set.paused[c]);
      sum.done += n.done;
      sum.total += n.total;
    }
    std::optional<float> pct = percentage(sum.done, sum.total);
    std::optional<float> delta;
    // deltaPoints needs a percentage in both this bucket and the one before. previous is
    // overwritten even when empty, so a bucket without a percentage is not bridged across.
    if (i > 0 && pct && previous) delta = *pct - *previous;
    Json bucket = Json::object();
    bucket["label"] = label;
    bucket["start"] = format_date(start);
    bucket["end"] = format_date(end);
    bucket["done"] = sum.done;
    bucket["total"] = sum.total;
    bucket["percentage"] = percent_json(pct);
    bucket["deltaPoints"] = percent_json(delta);
    out.push_back(std::move(bucket));
    previous = pct;
  }
  return out;
}

Json stats_heatmap(const CommandContext& context, const Args& args) {
  auto from_text = args.required<std::string>("from");
  auto to_text = args.required<std::string>("to");
  DateRange range = check_range(from_text, to_text);
  // The activity query takes the dates as formatted text, but its counts are keyed by day number.
  const std::string from = format_date(range.from);
  const std::string to = format_date(range.to);
  auto counts = context.state().db.with(
      [&](SQLite::Database& db) { return count_activity_by_day(db, from, to); });
  Json out = Json::array();
  // The loop breaks after pushing the entry for to, so it never steps past the range. A range with
  // from equal to to gives one entry, and a seven-day range gives seven.
  for (Date d = range.from;; d = *add_days(d, 1)) {
    auto it = counts.find(d.day_number());
    std::int64_t count = it == counts.end() ? 0 : it->second;
    Json day = Json::object();
    day["date"] = format_date(d);
    day["count"] = count;
    day["level"] = heat_level(count);
    out.push_back(std::move(day));
    if (d == range.to) break;
  }
  return out;
}

}  // namespace brivel::commands
