/*
 * Maps urgency classes and priorities to and from their words, classifies a task by its days until
 * due, and orders tasks for lists. compare_tasks calls classify for open tasks. It relies on both
 * enums being declared in sort order, so <=> on the enum values gives list order.
 */
#include "logic/urgency.hpp"

namespace brivel {

std::string_view to_string(UrgencyClass urgency) noexcept {
  return word_of(kUrgencyClassWords, urgency);
}

std::string_view to_string(Priority priority) noexcept { return word_of(kPriorityWords, priority); }

std::optional<UrgencyClass> parse_urgency_class(std::string_view word) noexcept {
  return parse_word<UrgencyClass>(kUrgencyClassWords, word);
}

std::optional<Priority> parse_priority(std::string_view word) noexcept {
  return parse_word<Priority>(kPriorityWords, word);
}

std::optional<UrgencyClass> classify(bool completed, std::optional<Date> due, Date today) noexcept {
  if (completed) return std::nullopt;
  if (!due) return UrgencyClass::None;
  // e.g. due tomorrow gives 1 and two days ahead gives 2, both soon; 3 days ahead is later.
  const int64_t days = days_until_due(*due, today);
  if (days < 0) return UrgencyClass::Overdue;
  if (days == 0) return UrgencyClass::Today;
  if (days <= 2) return UrgencyClass::Soon;
  return UrgencyClass::Later;
}

std::strong_ordering compare_tasks(const TaskOrderKey& a, const TaskOrderKey& b,
                                   Date today) noexcept {
  // Completed tasks sort after every open one.
  if (a.completed != b.completed) {
    return a.completed ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (!a.completed) {
    // Open tasks always have a class.
    const UrgencyClass class_a = *classify(false, a.due, today);
    const UrgencyClass class_b = *classify(false, b.due, today);
    if (const auto order = class_a <=> class_b; std::is_neq(order)) return order;
    // Within one class, both tasks have a due date, or neither does (class None).
    if (a.due && b.due) {
      if (const auto order = days_until_due(*a.due, today) <=> days_until_due(*b.due, today);
          std::is_neq(order)) {
        return order;
      }
    }
    // High is declared first, so a higher priority sorts earlier.
    if (const auto order = a.priority <=> b.priority; std::is_neq(order)) return order;
  }
  // string_view compares through char_traits<char>, which orders bytes as unsigned char.
  return a.id <=> b.id;
}

}  // namespace brivel
