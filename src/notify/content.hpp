// What the daily reminder says. Pure: counts in, Spanish text out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/config.hpp"

namespace brivel {

// What is still pending today, as the reminder counts it.
struct ReminderCounts {
  std::int64_t pending_challenges = 0;  // current period not done
  std::int64_t overdue_tasks = 0;       // open, class "overdue"
  std::int64_t due_today = 0;           // open, class "today"
  std::int64_t due_soon = 0;            // open, class "soon"

  bool operator==(const ReminderCounts&) const = default;
};

inline constexpr std::string_view kReminderTitle = config::kProductName;

// "Tienes " + one part per non-zero count, in the order of the fields, joined as a Spanish list
// ("a", "a y b", "a, b y c") + ".". Each part is the count and its word, singular for exactly 1.
// None when every count is zero: there is nothing to remind of.
std::optional<std::string> reminder_body(const ReminderCounts& counts);

}  // namespace brivel
