/*
 * Parses and formats ISO calendar dates and RFC 3339 timestamps, and computes ISO week numbers.
 * Small helpers read fixed-width digit runs and check separators at fixed offsets. read_civil_date
 * validates the month and the day length through date_detail and leaves the year range to its
 * callers. Formatting writes the year with append_year, then fills a fixed tail buffer with
 * put_digits. Instants are converted through date_detail's day-number functions, using floor
 * division so that times before the epoch land on the right day.
 */
#include "base/date.hpp"

#include <array>
#include <cstddef>

namespace brivel {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Reads exactly `count` decimal digits at `pos`; none if any of them is not a digit.
std::optional<int> read_digits(std::string_view text, size_t pos, size_t count) {
  // The check is written as a subtraction after the `pos` bound, so that `pos + count` can never
  // wrap.
  if (pos > text.size() || text.size() - pos < count) return std::nullopt;
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool has_char(std::string_view text, size_t pos, char expected) {
  return pos < text.size() && text[pos] == expected;
}

// Reads "YYYY-MM-DD" at the start of `text` as calendar fields, checking only that the day exists
// in that month; the caller decides which years it accepts.
std::optional<CivilDate> read_civil_date(std::string_view text) {
  const auto year = read_digits(text, 0, 4);
  const auto month = read_digits(text, 5, 2);
  // The fields sit at fixed offsets 0, 5 and 8, with the dashes expected at 4 and 7.
  const auto day = read_digits(text, 8, 2);
  if (!year || !month || !day || !has_char(text, 4, '-') || !has_char(text, 7, '-')) {
    return std::nullopt;
  }
  // The day is checked against the real month length, so 2023-02-29 is rejected while 2024-02-29
  // passes.
  if (*month < 1 || *month > 12 || *day < 1 || *day > date_detail::days_in_month(*year, *month)) {
    return std::nullopt;
  }
  return CivilDate{*year, *month, *day};
}

// Writes `value` as exactly `width` digits (value must fit).
void put_digits(char* out, int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

void append_year(std::string& out, int64_t year) {
  // Supported years are positive; a year beyond four digits takes the expanded form's sign.
  if (year > 9999) out.push_back('+');
  std::array<char, 20> digits{};
  int width = 0;
  // The loop runs until the value is used up and at least four digits are written, so year 42
  // gives "0042" and year 12345 gives "+12345".
  for (int64_t rest = year; rest > 0 || width < 4; rest /= 10) {
    digits[digits.size() - 1 - width] = static_cast<char>('0' + rest % 10);
    ++width;
  }
  out.append(digits.data() + digits.size() - width, width);
}

}  // namespace

std::optional<Date> parse_date(std::string_view text) {
  // The exact length of 10 rejects trailing text, which read_civil_date alone would ignore because
  // it only looks at the prefix.
  if (text.size() != 10) return std::nullopt;
  const auto civil = read_civil_date(text);
  if (!civil) return std::nullopt;
  // Which years are accepted is decided here by Date::from_ymd.
  return Date::from_ymd(civil->year, civil->month, civil->day);
}

std::string format_date(Date date) {
  const CivilDate civil = date.civil();
  std::string out;
  out.reserve(14);
  append_year(out, civil.year);
  // The template holds the "-MM-DD" part; only the digit slots are overwritten.
  char tail[6] = {'-', '0', '0', '-', '0', '0'};
  put_digits(tail + 1, civil.month, 2);
  put_digits(tail + 4, civil.day, 2);
  out.append(tail, sizeof tail);
  return out;
}

IsoWeek iso_week(Date date) noexcept {
  // The week belongs to the year of its Thursday. The Thursday may lie one day past the
  // supported range, so the arithmetic stays on day numbers.
  const int64_t thursday = date.day_number() - weekday(date) + 3;
  const CivilDate civil = date_detail::civil_from_days(thursday);
  // The day index counts from January 1 of the Thursday's year, so a Thursday on index 0 to 6 is
  // week 1 and one on index 10 is week 2.
  const int64_t day_of_year = thursday - date_detail::days_from_civil(civil.year, 1, 1);
  return IsoWeek{civil.year, static_cast<int>(day_of_year / 7 + 1)};
}

std::string format_rfc3339_utc(std::chrono::system_clock::time_point time) {
  const int64_t seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  // This is floor division: -1 s gives day -1 with second_of_day 86399, where plain division would
  // give day 0.
  const int64_t day = seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
  const int64_t second_of_day = seconds - day * kSecondsPerDay;
  const CivilDate civil = date_detail::civil_from_days(day);

  std::string out;
  out.reserve(21);
  append_year(out, civil.year);
  char tail[16] = {'-', '0', '0', '-', '0', '0', 'T', '0', '0', ':', '0', '0', ':', '0', '0', 'Z'};
  put_digits(tail + 1, civil.month, 2);
  put_digits(tail + 4, civil.day, 2);
  put_digits(tail + 7, second_of_day / 3600, 2);
  put_digits(tail + 10, second_of_day / 60 % 60, 2);
  put_digits(tail + 13, second_of_day % 60, 2);
  out.append(tail, sizeof tail);
  return out;
}

std::optional<Rfc3339Instant> parse_rfc3339(std::string_view text) {
  // The shortest form is "YYYY-MM-DDTHH:MM:SSZ".
  if (text.size() < 20) return std::nullopt;
  const auto civil = read_civil_date(text);
  if (!civil) return std::nullopt;
  const char separator = text[10];
  if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;

  const auto hour = read_digits(text, 11, 2);
  const auto minute = read_digits(text, 14, 2);
  const auto second = read_digits(text, 17, 2);
  if (!hour || !minute || !second || !has_char(text, 13, ':') || !has_char(text, 16, ':')) {
    return std::nullopt;
  }
  // A second value of 60 is accepted and simply adds 60 seconds, rolling over into the next
  // minute.
  if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

  size_t pos = 19;
  int32_t nanoseconds = 0;
  if (has_char(text, pos, '.')) {
    ++pos;
    const size_t digits_begin = pos;
    // The first fraction digit is worth tenths of a second, so ".5" gives 500000000 ns. Past the
    // ninth digit the scale reaches 0, and further digits are accepted but add nothing.
    int32_t scale = 100000000;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      nanoseconds += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    // A dot with no digits after it is rejected.
    if (pos == digits_begin) return std::nullopt;
  }

  int64_t offset_seconds = 0;
  // A zone designator is required; a timestamp that ends right after the seconds or the fraction
  // fails.
  if (pos >= text.size()) return std::nullopt;
  const char zone = text[pos];
  if (zone == 'Z' || zone == 'z') {
    ++pos;
  } else if (zone == '+' || zone == '-') {
    const auto offset_hour = read_digits(text, pos + 1, 2);
    const auto offset_minute = read_digits(text, pos + 4, 2);
    if (!offset_hour || !offset_minute || !has_char(text, pos + 3, ':') || *offset_hour > 23 ||
        *offset_minute > 59) {
      return std::nullopt;
    }
    offset_seconds =
        (int64_t{*offset_hour} * 3600 + int64_t{*offset_minute} * 60) * (zone == '-' ? -1 : 1);
    // This skips the sign, the two hour digits, the colon and the two minute digits.
    pos += 6;
  } else {
    return std::nullopt;
  }
  // Any text after the zone is rejected.
  if (pos != text.size()) return std::nullopt;

  // The local wall time is shifted back by the offset, so 10:00+02:00 becomes 08:00 UTC.
  const int64_t local_seconds =
      date_detail::days_from_civil(civil->year, civil->month, civil->day) * kSecondsPerDay +
      int64_t{*hour} * 3600 + int64_t{*minute} * 60 + *second;
  return Rfc3339Instant{
      std::chrono::sys_seconds{std::chrono::seconds{local_seconds - offset_seconds}}, nanoseconds};
}

}  // namespace brivel
