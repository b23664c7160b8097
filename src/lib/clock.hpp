// The one way the backend learns what day and time it is. Every operation reads "today" once and
// passes the date down; pure rules receive dates, never a clock.
#pragma once

#include <string>

#include "base/date.hpp"

namespace brivel {

class Clock {
 public:
  virtual ~Clock() = default;

  // The calendar date in the machine's local time zone.
  virtual Date today() const = 0;
  // The time of day in the machine's local time zone.
  virtual TimeOfDay local_time() const = 0;
  // The current UTC time as RFC 3339 text with whole seconds and "Z".
  virtual std::string now_utc() const = 0;
};

// The real clock and the local time zone of the process. Safe to share between threads.
class SystemClock final : public Clock {
 public:
  Date today() const override;
  TimeOfDay local_time() const override;
  std::string now_utc() const override;
};

}  // namespace brivel
