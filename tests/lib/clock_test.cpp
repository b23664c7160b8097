/*
 * Tests the clock's three wall-time views against the operating system: today's local date, the
 * local time of day, and the current UTC instant as text. It also tests the settable test clock
 * that reports whatever it was given. Real time moves during a call, so each real-clock test
 * samples the system time before and after. A result matching either sample is accepted. Zone
 * tests set TZ through a scoped guard that calls tzset, so the C library's local-time functions
 * see the change, and both are restored on exit.
 */
#include "lib/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixed_clock.hpp"
#include "support/logic_printers.hpp"

namespace brivel {
namespace {

using std::chrono::system_clock;

// Puts the process in a fixed-offset time zone for the life of the object.
class ScopedTimeZone {
 public:
  // Keeps any earlier TZ value so the destructor can put it back, instead of leaving the test's
  // zone set for later tests.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    // Without tzset the C library may keep using the zone it read before, and the new TZ would
    // have no effect.
    tzset();
  }
  ~ScopedTimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      // With no earlier value the variable is removed, returning the process to its default zone.
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Flooring to whole days gives the day count since the Unix epoch in UTC. Adding a zone's offset
// first yields the date in that zone; for example, 23:00 UTC plus 14 hours falls on the next day.
Date utc_date_of(system_clock::time_point time) {
  return *Date::from_day_number(
      std::chrono::floor<std::chrono::days>(time).time_since_epoch().count());
}

TEST(SystemClock, TodayIsTheDateOfTheLocalZone) {
  // Fourteen hours east and twelve west of UTC are never on the same date.
  struct Zone {
    const char* tz;
    std::chrono::hours offset;
  };
  const SystemClock clock;
  std::vector<Date> seen;
  // These are POSIX TZ strings, where the sign after the bracketed name is the reverse of the UTC
  // offset, so "<+14>-14" is 14 hours east.
  for (const Zone zone :
       {Zone{"<+14>-14", std::chrono::hours{14}}, Zone{"<-12>+12", std::chrono::hours{-12}}}) {
    const ScopedTimeZone scoped(zone.tz);
    const auto before = system_clock::now();
    const Date today = clock.today();
    const auto after = system_clock::now();
    // The date may roll over between the two samples, so either sample's date is accepted.
    EXPECT_TRUE(today == utc_date_of(before + zone.offset) ||
                today == utc_date_of(after + zone.offset))
        << zone.tz << ": " << format_date(today);
    seen.push_back(today);
  }
  // The two zones are 26 hours apart, so their dates always differ. Equal results would mean
  // today() ignores the local zone.
  EXPECT_NE(seen[0], seen[1]);
}

TEST(SystemClock, LocalTimeFollowsTheZoneOffset) {
  // A half-hour offset catches code that shifts by whole hours only.
  const ScopedTimeZone scoped("<+0530>-5:30");
  const SystemClock clock;
  // Floored to seconds because TimeOfDay holds whole seconds, so the bounds compare at the same
  // precision.
  const auto before = std::chrono::floor<std::chrono::seconds>(system_clock::now());
  const TimeOfDay local = clock.local_time();
  const auto after = std::chrono::floor<std::chrono::seconds>(system_clock::now());
  const auto expected = [](std::chrono::sys_seconds utc) {
    const auto shifted = utc + std::chrono::hours{5} + std::chrono::minutes{30};
    // Subtracting the start of the shifted day leaves the time since local midnight, which
    // hh_mm_ss splits into fields. For example, 20:45:10 UTC becomes 02:15:10.
    const std::chrono::hh_mm_ss time{shifted - std::chrono::floor<std::chrono::days>(shifted)};
    return TimeOfDay{static_cast<int>(time.hours().count()),
                     static_cast<int>(time.minutes().count()),
                     static_cast<int>(time.seconds().count())};
  };
  EXPECT_TRUE(local == expected(before) || local == expected(after))
      << local.hour << ':' << local.minute << ':' << local.second;
}

TEST(SystemClock, NowUtcIsTheCurrentTimeInTheWrittenForm) {
  const SystemClock clock;
  const auto before = std::chrono::floor<std::chrono::seconds>(system_clock::now());
  const std::string text = clock.now_utc();
  const auto after = std::chrono::floor<std::chrono::seconds>(system_clock::now());
  // Twenty characters is exactly YYYY-MM-DDTHH:MM:SSZ, with no fractional seconds and no numeric
  // offset.
  ASSERT_EQ(text.size(), 20u) << text;
  EXPECT_EQ(text.back(), 'Z');
  const std::optional<Rfc3339Instant> instant = parse_rfc3339(text);
  ASSERT_TRUE(instant.has_value()) << text;
  // Parsing the text back and bounding it by the two samples shows the text is the present instant
  // in UTC, not local time marked Z.
  EXPECT_GE(instant->utc, before);
  EXPECT_LE(instant->utc, after);
}

TEST(FixedClock, ReportsWhatItWasSet) {
  FixedClock clock(Date::ymd(2026, 11, 9), TimeOfDay{8, 15, 0});
  EXPECT_EQ(clock.today(), Date::ymd(2026, 11, 9));
  EXPECT_EQ(clock.local_time(), (TimeOfDay{8, 15, 0}));
  // The fixed clock formats its date and time directly as UTC, with no zone shift applied.
  EXPECT_EQ(clock.now_utc(), "2026-11-09T08:15:00Z");

  clock.set(Date::ymd(2024, 2, 29), TimeOfDay{23, 59, 59});
  EXPECT_EQ(clock.now_utc(), "2024-02-29T23:59:59Z");
  // 2024 is a leap year, so one day after 29 February is 1 March; this checks the date arithmetic,
  // not just the day field.
  clock.advance_days(1);
  EXPECT_EQ(clock.today(), Date::ymd(2024, 3, 1));
  clock.set_local_time(TimeOfDay{0, 0, 1});
  // The three views are set separately and may disagree, as here; each reports only what it was
  // last given.
  clock.set_now_utc("2024-02-29T23:00:01Z");
  EXPECT_EQ(clock.local_time(), (TimeOfDay{0, 0, 1}));
  EXPECT_EQ(clock.now_utc(), "2024-02-29T23:00:01Z");
  clock.set_today(Date::ymd(2030, 1, 1));
  EXPECT_EQ(clock.today(), Date::ymd(2030, 1, 1));
}

TEST(FixedClock, CanBeReadWhileAnotherThreadMovesIt) {
  FixedClock clock(Date::ymd(2026, 1, 1));
  // One thread moves the date while this one reads. Every read must see a whole date within 2026
  // and a full-length timestamp.
  std::jthread writer([&clock] {
    // The i % 365 keeps every set date between 1 January and 31 December 2026, matching the bounds
    // asserted by the reader.
    for (int i = 0; i < 2000; ++i) clock.set(*add_days(Date::ymd(2026, 1, 1), i % 365));
  });
  for (int i = 0; i < 2000; ++i) {
    const Date today = clock.today();
    ASSERT_GE(today, Date::ymd(2026, 1, 1));
    ASSERT_LE(today, Date::ymd(2026, 12, 31));
    ASSERT_EQ(clock.now_utc().size(), 20u);
  }
}

}  // namespace
}  // namespace brivel
