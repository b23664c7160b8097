// Readable failure messages for the value types of src/logic.
#pragma once

#include <ostream>

#include "base/date.hpp"
#include "logic/period.hpp"
#include "logic/theme.hpp"
#include "logic/urgency.hpp"

namespace brivel {

// GoogleTest finds these overloads by argument-dependent lookup in namespace brivel and uses them
// in failure messages instead of a byte dump.
inline void PrintTo(const Date& date, std::ostream* os) { *os << format_date(date); }

inline void PrintTo(const CivilDate& civil, std::ostream* os) {
  *os << civil.year << '/' << civil.month << '/' << civil.day;
}

inline void PrintTo(const IsoWeek& week, std::ostream* os) {
  *os << week.year << "-W" << week.week;
}

inline void PrintTo(const TimeOfDay& time, std::ostream* os) {
  *os << time.hour << ':' << time.minute << ':' << time.second;
}

// A period prints as, for example, "#3 2026-11-01..2026-11-07": its index, then its first and last
// dates.
inline void PrintTo(const Period& period, std::ostream* os) {
  *os << '#' << period.index << ' ' << format_date(period.first) << ".."
      << format_date(period.last);
}

// Enumerations print through their to_string overloads, so failures show names rather than
// numbers.
inline void PrintTo(Periodicity value, std::ostream* os) { *os << to_string(value); }
inline void PrintTo(MissedPolicy value, std::ostream* os) { *os << to_string(value); }
inline void PrintTo(PeriodStatus value, std::ostream* os) { *os << to_string(value); }
inline void PrintTo(UrgencyClass value, std::ostream* os) { *os << to_string(value); }
inline void PrintTo(Priority value, std::ostream* os) { *os << to_string(value); }
inline void PrintTo(Theme value, std::ostream* os) { *os << to_string(value); }

}  // namespace brivel
