#include "lib/clock.hpp"

#include <chrono>
#include <ctime>
#include <optional>

namespace brivel {
namespace {

// The local broken-down time of `now`, or none when the zone cannot express it.
std::optional<std::tm> local_tm(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm fields{};
  if (localtime_r(&seconds, &fields) == nullptr) return std::nullopt;
  return fields;
}

// Falls back to the UTC calendar date: a wrong zone is better than no date at all.
Date utc_date(std::chrono::system_clock::time_point now) {
  const auto day = std::chrono::floor<std::chrono::days>(now).time_since_epoch().count();
  return Date::from_day_number(day).value_or(Date{});
}

}  // namespace

Date SystemClock::today() const {
  const auto now = std::chrono::system_clock::now();
  if (const auto fields = local_tm(now)) {
    if (const auto date =
            Date::from_ymd(int64_t{fields->tm_year} + 1900, fields->tm_mon + 1, fields->tm_mday)) {
      return *date;
    }
  }
  return utc_date(now);
}

TimeOfDay SystemClock::local_time() const {
  const auto now = std::chrono::system_clock::now();
  if (const auto fields = local_tm(now)) {
    return TimeOfDay{fields->tm_hour, fields->tm_min, fields->tm_sec};
  }
  const auto since_midnight = now - std::chrono::floor<std::chrono::days>(now);
  const std::chrono::hh_mm_ss<std::chrono::seconds> utc{
      std::chrono::floor<std::chrono::seconds>(since_midnight)};
  return TimeOfDay{static_cast<int>(utc.hours().count()), static_cast<int>(utc.minutes().count()),
                   static_cast<int>(utc.seconds().count())};
}

std::string SystemClock::now_utc() const {
  return format_rfc3339_utc(std::chrono::system_clock::now());
}

}  // namespace brivel
