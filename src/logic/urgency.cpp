#include "logic/urgency.hpp"

namespace brivel {

std::string_view to_string(UrgencyClass urgency) noexcept {
  switch (urgency) {
    case UrgencyClass::kOverdue:
      return "overdue";
    case UrgencyClass::kToday:
      return "today";
    case UrgencyClass::kSoon:
      return "soon";
    case UrgencyClass::kLater:
      return "later";
    case UrgencyClass::kNone:
      return "none";
  }
  return "";
}

std::string_view to_string(Priority priority) noexcept {
  switch (priority) {
    case Priority::kHigh:
      return "high";
    case Priority::kMedium:
      return "medium";
    case Priority::kLow:
      return "low";
  }
  return "";
}

std::optional<UrgencyClass> parse_urgency_class(std::string_view word) noexcept {
  for (const UrgencyClass value :
       {UrgencyClass::kOverdue, UrgencyClass::kToday, UrgencyClass::kSoon, UrgencyClass::kLater,
        UrgencyClass::kNone}) {
    if (word == to_string(value)) return value;
  }
  return std::nullopt;
}

std::optional<Priority> parse_priority(std::string_view word) noexcept {
  for (const Priority value : {Priority::kHigh, Priority::kMedium, Priority::kLow}) {
    if (word == to_string(value)) return value;
  }
  return std::nullopt;
}

std::optional<UrgencyClass> classify(bool completed, std::optional<Date> due, Date today) noexcept {
  if (completed) return std::nullopt;
  if (!due) return UrgencyClass::kNone;
  const int64_t days = days_until_due(*due, today);
  if (days < 0) return UrgencyClass::kOverdue;
  if (days == 0) return UrgencyClass::kToday;
  if (days <= 2) return UrgencyClass::kSoon;
  return UrgencyClass::kLater;
}

std::strong_ordering compare_tasks(const TaskOrderKey& a, const TaskOrderKey& b,
                                   Date today) noexcept {
  if (a.completed != b.completed) {
    return a.completed ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (!a.completed) {
    // Open tasks always have a class.
    const UrgencyClass class_a = *classify(false, a.due, today);
    const UrgencyClass class_b = *classify(false, b.due, today);
    if (const auto order = class_a <=> class_b; std::is_neq(order)) return order;
    if (a.due && b.due) {
      if (const auto order = days_until_due(*a.due, today) <=> days_until_due(*b.due, today);
          std::is_neq(order)) {
        return order;
      }
    }
    if (const auto order = a.priority <=> b.priority; std::is_neq(order)) return order;
  }
  // string_view compares through char_traits<char>, which orders bytes as unsigned char.
  return a.id <=> b.id;
}

}  // namespace brivel
