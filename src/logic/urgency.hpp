// How urgent a task is, seen from a given local date, and the one order of every task list.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/date.hpp"

namespace brivel {

// In sort order. JSON words: "overdue", "today", "soon", "later", "none".
enum class UrgencyClass { kOverdue, kToday, kSoon, kLater, kNone };

// In sort order. JSON and column words: "high", "medium", "low".
enum class Priority { kHigh, kMedium, kLow };

std::string_view to_string(UrgencyClass urgency) noexcept;
std::string_view to_string(Priority priority) noexcept;
std::optional<UrgencyClass> parse_urgency_class(std::string_view word) noexcept;
std::optional<Priority> parse_priority(std::string_view word) noexcept;

// Due date minus today in whole calendar days: negative when overdue. Defined for completed tasks
// too.
constexpr int64_t days_until_due(Date due, Date today) noexcept { return days_between(today, due); }

// The class of a task seen from `today`. A completed task has no class; that is an answer, not an
// error. "soon" is exactly the next two days.
std::optional<UrgencyClass> classify(bool completed, std::optional<Date> due, Date today) noexcept;

// The fields of a task that decide its place in a list.
struct TaskOrderKey {
  bool completed = false;
  std::optional<Date> due;
  Priority priority = Priority::kMedium;
  std::string_view id;
};

// The task order: open tasks first, by class, then days until due, then priority, then id;
// completed tasks after them by id alone. Ids compare byte by byte as unsigned bytes (a prefix
// comes first). Ids are unique, so this is a total order; every comparison of one list must use
// the same `today`.
std::strong_ordering compare_tasks(const TaskOrderKey& a, const TaskOrderKey& b,
                                   Date today) noexcept;

}  // namespace brivel
