// How urgent a task is, seen from a given local date, and the one order of every task list.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/date.hpp"
#include "base/words.hpp"

namespace brivel {

// In sort order.
enum class UrgencyClass { Overdue, Today, Soon, Later, None };

// In sort order.
enum class Priority { High, Medium, Low };

// The JSON (and, for priorities, column) words, in the order of the values.
inline constexpr std::array<std::string_view, 5> kUrgencyClassWords = {"overdue", "today", "soon",
                                                                       "later", "none"};
inline constexpr std::array<std::string_view, 3> kPriorityWords = {"high", "medium", "low"};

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
  Priority priority = Priority::Medium;
  std::string_view id;
};

// The task order: open tasks first, by class, then days until due, then priority, then id;
// completed tasks after them by id alone. Ids compare byte by byte as unsigned bytes (a prefix
// comes first). Ids are unique, so this is a total order; every comparison of one list must use
// the same `today`.
std::strong_ordering compare_tasks(const TaskOrderKey& a, const TaskOrderKey& b,
                                   Date today) noexcept;

}  // namespace brivel
