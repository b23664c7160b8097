// Local calendar dates, times of day and RFC 3339 timestamps.
//
// A `Date` is a day of the proleptic Gregorian calendar with no time and no zone. Every date
// computation in the backend goes through this header, so "none" (an empty optional) is the one
// answer for anything that would leave the supported range; nothing here throws or overflows.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivel {

// Calendar fields of a date. Years are never below 1 for a supported date.
struct CivilDate {
  int64_t year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  friend constexpr bool operator==(const CivilDate&, const CivilDate&) = default;
};

namespace date_detail {

constexpr bool is_leap_year(int64_t year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int days_in_month(int64_t year, int month) noexcept {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a valid civil date; exact for any year that fits in ±2^40.
constexpr int64_t days_from_civil(int64_t year, int month, int day) noexcept {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  const int64_t shifted_month = month > 2 ? month - 3 : month + 9;  // March is 0
  const int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr CivilDate civil_from_days(int64_t days) noexcept {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr int64_t floor_mod(int64_t value, int64_t divisor) noexcept {
  const int64_t r = value % divisor;
  return r < 0 ? r + divisor : r;
}

}  // namespace date_detail

// The supported range is 0001-01-01 to 999999-12-31. The first day is a Monday, so the Monday on
// or before any supported date is supported too. The far end leaves room for the raw bounds of the
// longest challenges that validation accepts (100000 periods of 365 days starting in 2100 end
// near the year 102000). Dates after 9999-12-31 only ever arise as such far bounds: they are
// formatted in the ISO 8601 expanded form ("+102032-11-08") and are never accepted as input.
inline constexpr int64_t kMinYear = 1;
inline constexpr int64_t kMaxYear = 999999;

class Date {
 public:
  static constexpr int64_t kMinDayNumber = date_detail::days_from_civil(kMinYear, 1, 1);
  static constexpr int64_t kMaxDayNumber = date_detail::days_from_civil(kMaxYear, 12, 31);

  // 1970-01-01.
  constexpr Date() = default;

  // None unless the fields name a real calendar date within the supported range.
  static constexpr std::optional<Date> from_ymd(int64_t year, int month, int day) noexcept {
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
        day > date_detail::days_in_month(year, month)) {
      return std::nullopt;
    }
    return Date(static_cast<int32_t>(date_detail::days_from_civil(year, month, day)));
  }

  // A date written in code; an invalid one does not compile.
  static consteval Date ymd(int64_t year, int month, int day) {
    const std::optional<Date> date = from_ymd(year, month, day);
    if (!date) throw "not a supported calendar date";
    return *date;
  }

  // `day_number` is the signed count of days since 1970-01-01.
  static constexpr std::optional<Date> from_day_number(int64_t day_number) noexcept {
    if (day_number < kMinDayNumber || day_number > kMaxDayNumber) return std::nullopt;
    return Date(static_cast<int32_t>(day_number));
  }

  constexpr int64_t day_number() const noexcept { return days_; }
  constexpr CivilDate civil() const noexcept { return date_detail::civil_from_days(days_); }
  constexpr int64_t year() const noexcept { return civil().year; }
  constexpr int month() const noexcept { return civil().month; }
  constexpr int day() const noexcept { return civil().day; }

  friend constexpr bool operator==(Date, Date) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(Date, Date) noexcept = default;

 private:
  constexpr explicit Date(int32_t day_number) noexcept : days_(day_number) {}

  int32_t days_ = 0;
};

inline constexpr Date kMinDate = Date::ymd(kMinYear, 1, 1);
inline constexpr Date kMaxDate = Date::ymd(kMaxYear, 12, 31);

// Strict "%Y-%m-%d": exactly four year digits, two month digits and two day digits separated by
// '-', naming a real calendar date, with nothing before or after.
std::optional<Date> parse_date(std::string_view text);

// The canonical "YYYY-MM-DD" text (the expanded form for years after 9999, see above).
std::string format_date(Date date);

// The exact signed number of calendar days from `from` to `to` (negative when `to` is earlier).
constexpr int64_t days_between(Date from, Date to) noexcept {
  return to.day_number() - from.day_number();
}

// None when the result leaves the supported range, whatever the size of `days`.
constexpr std::optional<Date> add_days(Date date, int64_t days) noexcept {
  // Both bounds of the range are far inside ±2^31, so this comparison cannot overflow.
  if (days < Date::kMinDayNumber - date.day_number() ||
      days > Date::kMaxDayNumber - date.day_number()) {
    return std::nullopt;
  }
  return Date::from_day_number(date.day_number() + days);
}

// Monday is 0, Sunday is 6.
constexpr int weekday(Date date) noexcept {
  return static_cast<int>(date_detail::floor_mod(date.day_number() + 3, 7));  // 1970-01-01: Thu
}

// The Monday on or before `date`; always supported, since the range begins on a Monday.
constexpr Date monday_of(Date date) noexcept {
  return *Date::from_day_number(date.day_number() - weekday(date));
}

// ISO 8601 week-numbering year and week (1..53): weeks run Monday to Sunday and week 1 is the
// week holding the year's first Thursday, so Monday 2024-12-30 lies in 2025-W01.
struct IsoWeek {
  int64_t year = 0;
  int week = 0;

  friend constexpr bool operator==(const IsoWeek&, const IsoWeek&) = default;
};

IsoWeek iso_week(Date date) noexcept;

// A local time of day, as read from the clock.
struct TimeOfDay {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59 (60 only during a leap second, if the system reports one)

  friend constexpr bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
  friend constexpr auto operator<=>(const TimeOfDay&, const TimeOfDay&) = default;
};

// The form in which the application writes every timestamp: UTC, whole seconds (the fraction is
// dropped, not rounded), suffix "Z", e.g. "2026-11-09T08:15:00Z".
std::string format_rfc3339_utc(std::chrono::system_clock::time_point time);

// An instant read from RFC 3339 text, brought to UTC.
struct Rfc3339Instant {
  std::chrono::sys_seconds utc;  // whole seconds
  int32_t nanoseconds = 0;       // fraction of the second, 0..999999999, extra digits dropped

  friend constexpr bool operator==(const Rfc3339Instant&, const Rfc3339Instant&) = default;
  friend constexpr auto operator<=>(const Rfc3339Instant&, const Rfc3339Instant&) = default;
};

// Reads an RFC 3339 date-time as other programs may write it into a backup file:
// "YYYY-MM-DD", then 'T', 't' or ' ', then "HH:MM:SS", an optional '.' with one or more digits, and
// 'Z', 'z' or "+HH:MM" / "-HH:MM". Anything else, an impossible date or time, or trailing text is
// none. A leap second (":60") is accepted as the grammar allows and reads as the second after
// ":59".
std::optional<Rfc3339Instant> parse_rfc3339(std::string_view text);

}  // namespace brivel
