/*
 * Builds the daily reminder's Spanish sentence from four counts. Each nonzero count becomes the
 * number followed by its singular or plural phrase, in a fixed order, and the parts are joined as
 * a list.
 */
#include "notify/content.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>

namespace brivel {
namespace {

struct Words {
  std::string_view one;
  std::string_view other;
};

// In the order the parts appear in the body.
constexpr std::array<Words, 4> kWords{{
    {"reto pendiente", "retos pendientes"},
    {"tarea vencida", "tareas vencidas"},
    {"tarea que vence hoy", "tareas que vencen hoy"},
    {"tarea que vence pronto", "tareas que vencen pronto"},
}};

std::string join_list(const std::vector<std::string>& parts) {
  // Needs at least one part; reminder_body returns before calling it when every count is zero.
  std::string out = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // Only the last join uses " y ": parts a, b, c give "a, b y c".
    out += i + 1 == parts.size() ? " y " : ", ";
    out += parts[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> reminder_body(const ReminderCounts& counts) {
  const std::array<std::int64_t, 4> values{counts.pending_challenges, counts.overdue_tasks,
                                           counts.due_today, counts.due_soon};
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Zero counts are left out; e.g. {1,0,2,0} gives "Tienes 1 reto pendiente y 2 tareas que
    // vencen hoy."
    if (values[i] == 0) continue;
    parts.push_back(
        fmt::format("{} {}", values[i], values[i] == 1 ? kWords[i].one : kWords[i].other));
  }
  if (parts.empty()) return std::nullopt;
  return "Tienes " + join_list(parts) + ".";
}

}  // namespace brivel
