/*
 * Tests the reminder title and the Spanish body built from ReminderCounts. Its four fields are, in
 * order, pending challenges, overdue tasks, tasks due today and tasks due soon.
 */
#include "notify/content.hpp"

#include <gtest/gtest.h>

namespace brivel {
namespace {

TEST(ReminderContentTest, TitleIsTheProductName) { EXPECT_EQ(kReminderTitle, "Brivel"); }

TEST(ReminderContentTest, NothingPendingHasNoBody) {
  // All counts zero gives no body at all rather than an empty string.
  EXPECT_EQ(reminder_body(ReminderCounts{}), std::nullopt);
}

TEST(ReminderContentTest, EachCountHasItsSingularAndPluralWords) {
  struct Case {
    ReminderCounts counts;
    std::string body;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, "Tienes 1 reto pendiente."},
      {{2, 0, 0, 0}, "Tienes 2 retos pendientes."},
      {{0, 1, 0, 0}, "Tienes 1 tarea vencida."},
      {{0, 12, 0, 0}, "Tienes 12 tareas vencidas."},
      {{0, 0, 1, 0}, "Tienes 1 tarea que vence hoy."},
      {{0, 0, 3, 0}, "Tienes 3 tareas que vencen hoy."},
      {{0, 0, 0, 1}, "Tienes 1 tarea que vence pronto."},
      {{0, 0, 0, 100}, "Tienes 100 tareas que vencen pronto."},
  };
  for (const Case& c : cases) EXPECT_EQ(reminder_body(c.counts), c.body) << c.body;
}

TEST(ReminderContentTest, PartsKeepTheirOrderAndJoinAsASpanishList) {
  struct Case {
    ReminderCounts counts;
    std::string body;
  };
  // Parts with a zero count are left out; the rest keep field order and are joined by commas, with
  // 'y' before the last, so {2, 1, 0, 3} has three parts.
  const Case cases[] = {
      {{0, 2, 1, 0}, "Tienes 2 tareas vencidas y 1 tarea que vence hoy."},
      {{1, 0, 0, 1}, "Tienes 1 reto pendiente y 1 tarea que vence pronto."},
      {{2, 1, 0, 3}, "Tienes 2 retos pendientes, 1 tarea vencida y 3 tareas que vencen pronto."},
      {{0, 1, 2, 3},
       "Tienes 1 tarea vencida, 2 tareas que vencen hoy y 3 tareas que vencen pronto."},
      {{4, 3, 2, 1},
       "Tienes 4 retos pendientes, 3 tareas vencidas, 2 tareas que vencen hoy y 1 tarea que vence "
       "pronto."},
  };
  for (const Case& c : cases) EXPECT_EQ(reminder_body(c.counts), c.body) << c.body;
}

}  // namespace
}  // namespace brivel
