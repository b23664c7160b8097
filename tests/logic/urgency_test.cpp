/*
 * Tests urgency words, the urgency class and day count of a task, and the task order built on
 * them. Each case uses a fixed today, mostly kToday. The ordering tests check pairs both ways,
 * then sort generated lists and check that the result is one strict total order that matches the
 * class ranks.
 */
#include "logic/urgency.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/logic_printers.hpp"

namespace brivel {
namespace {

constexpr Date kToday = Date::ymd(2026, 11, 9);

// Words round-trip exactly; parsing does no case folding or trimming, so 'Overdue' and 'later '
// are rejected.
TEST(UrgencyWords, EveryEnumerationRoundTripsThroughItsWord) {
  const std::pair<UrgencyClass, std::string_view> classes[] = {{UrgencyClass::Overdue, "overdue"},
                                                               {UrgencyClass::Today, "today"},
                                                               {UrgencyClass::Soon, "soon"},
                                                               {UrgencyClass::Later, "later"},
                                                               {UrgencyClass::None, "none"}};
  for (const auto& [value, word] : classes) {
    EXPECT_EQ(to_string(value), word);
    EXPECT_EQ(parse_urgency_class(word), value);
  }
  const std::pair<Priority, std::string_view> priorities[] = {
      {Priority::High, "high"}, {Priority::Medium, "medium"}, {Priority::Low, "low"}};
  for (const auto& [value, word] : priorities) {
    EXPECT_EQ(to_string(value), word);
    EXPECT_EQ(parse_priority(word), value);
  }
  for (const std::string_view word : {"", "Overdue", "null", "due", "later "}) {
    EXPECT_EQ(parse_urgency_class(word), std::nullopt) << word;
  }
  for (const std::string_view word : {"", "High", "urgent", "normal", " low"}) {
    EXPECT_EQ(parse_priority(word), std::nullopt) << word;
  }
}

TEST(Urgency, OpenTasksAreClassifiedByDaysUntilDue) {
  struct Case {
    Date today;
    std::optional<Date> due;
    std::optional<UrgencyClass> urgency;
    std::optional<int64_t> days;
  };
  // The cases fix the thresholds: below 0 days is Overdue, 0 is Today, 1 or 2 is Soon, 3 or more
  // is Later, and no due date is None. The day count is due minus today, so 2024-02-28 to
  // 2024-03-01 is 2 across the leap day and 2026-02-28 to 2026-03-03 is 3.
  const Case cases[] = {
      {kToday, Date::ymd(2026, 11, 8), UrgencyClass::Overdue, -1},
      {kToday, Date::ymd(2026, 11, 9), UrgencyClass::Today, 0},
      {kToday, Date::ymd(2026, 11, 10), UrgencyClass::Soon, 1},
      {kToday, Date::ymd(2026, 11, 11), UrgencyClass::Soon, 2},
      {kToday, Date::ymd(2026, 11, 12), UrgencyClass::Later, 3},
      {kToday, std::nullopt, UrgencyClass::None, std::nullopt},
      {kToday, Date::ymd(1900, 1, 1), UrgencyClass::Overdue, -46333},
      {kToday, Date::ymd(2100, 12, 31), UrgencyClass::Later, 27080},
      // Across month, year and leap-day ends.
      {Date::ymd(2026, 12, 31), Date::ymd(2027, 1, 2), UrgencyClass::Soon, 2},
      {Date::ymd(2027, 1, 1), Date::ymd(2026, 12, 31), UrgencyClass::Overdue, -1},
      {Date::ymd(2024, 2, 28), Date::ymd(2024, 3, 1), UrgencyClass::Soon, 2},
      {Date::ymd(2026, 2, 28), Date::ymd(2026, 3, 3), UrgencyClass::Later, 3},
      {Date::ymd(2026, 10, 31), Date::ymd(2026, 11, 2), UrgencyClass::Soon, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(format_date(c.today) + " due " + (c.due ? format_date(*c.due) : "none"));
    EXPECT_EQ(classify(false, c.due, c.today), c.urgency);
    if (c.due) {
      // The day count is checked only when there is a due date; without one, only the class is
      // checked.
      EXPECT_EQ(days_until_due(*c.due, c.today), c.days);
    }
  }
}

// A completed task gets no class whatever its due date, yet days_until_due still reports -1 for a
// date one day past.
TEST(Urgency, CompletedTasksHaveNoClassButKeepTheirDayCount) {
  for (const std::optional<Date> due :
       {std::optional<Date>{}, std::optional<Date>{Date::ymd(2026, 11, 8)},
        std::optional<Date>{kToday}, std::optional<Date>{Date::ymd(2026, 11, 20)}}) {
    EXPECT_EQ(classify(true, due, kToday), std::nullopt);
  }
  EXPECT_EQ(days_until_due(Date::ymd(2026, 11, 8), kToday), -1);
}

// Only today moves here: due 11-10 is 3 days away (Later) on 11-07, 2 on 11-08 (Soon), 0 on 11-10
// and -1 on 11-11.
TEST(Urgency, OnlyThePassedDateMovesATaskBetweenClasses) {
  const Date due = Date::ymd(2026, 11, 10);
  EXPECT_EQ(classify(false, due, Date::ymd(2026, 11, 7)), UrgencyClass::Later);
  EXPECT_EQ(classify(false, due, Date::ymd(2026, 11, 8)), UrgencyClass::Soon);
  EXPECT_EQ(classify(false, due, Date::ymd(2026, 11, 10)), UrgencyClass::Today);
  EXPECT_EQ(classify(false, due, Date::ymd(2026, 11, 11)), UrgencyClass::Overdue);
}

// Keys list completed, due, priority and id, in that order.
TaskOrderKey open_task(std::string_view id, std::optional<Date> due, Priority priority) {
  return {false, due, priority, id};
}

TaskOrderKey done_task(std::string_view id, std::optional<Date> due, Priority priority) {
  return {true, due, priority, id};
}

struct OrderCase {
  std::string_view name;
  TaskOrderKey first;
  TaskOrderKey second;
};

TEST(TaskOrder, PairsComeInTheDocumentedOrder) {
  const Date yesterday = Date::ymd(2026, 11, 8);
  const Date tomorrow = Date::ymd(2026, 11, 10);
  // Taken together, the pairs give the order. Open tasks come before completed ones, and open
  // tasks go by class: Overdue, Today, Soon, Later, None. Inside a class the earlier due date
  // comes first, even over a higher priority; then High, Medium, Low; then the id. Completed tasks
  // go by id alone. Ids compare as unsigned bytes, so the byte 0xC3 sorts after 'z' and 'B' before
  // 'a', and a prefix comes before its extensions.
  const OrderCase cases[] = {
      {"due today: high priority first", open_task("b", kToday, Priority::High),
       open_task("a", kToday, Priority::Low)},
      {"due today, same priority: smaller id first", open_task("a", kToday, Priority::Medium),
       open_task("b", kToday, Priority::Medium)},
      {"no due date after a far due date", open_task("b", Date::ymd(2100, 12, 31), Priority::Low),
       open_task("a", std::nullopt, Priority::High)},
      {"open without due date before completed overdue",
       open_task("z", std::nullopt, Priority::Low), done_task("a", yesterday, Priority::High)},
      {"10 days late before 1 day late", open_task("b", Date::ymd(2026, 10, 30), Priority::Low),
       open_task("a", yesterday, Priority::High)},
      {"overdue before today", open_task("b", yesterday, Priority::Low),
       open_task("a", kToday, Priority::High)},
      {"today before soon", open_task("b", kToday, Priority::Low),
       open_task("a", tomorrow, Priority::High)},
      {"soon: 1 day before 2 days", open_task("b", tomorrow, Priority::Low),
       open_task("a", Date::ymd(2026, 11, 11), Priority::High)},
      {"soon before later", open_task("b", Date::ymd(2026, 11, 11), Priority::Low),
       open_task("a", Date::ymd(2026, 11, 12), Priority::High)},
      {"later: nearest due date first", open_task("b", Date::ymd(2026, 11, 12), Priority::Low),
       open_task("a", Date::ymd(2026, 11, 13), Priority::High)},
      {"no due date: priority decides", open_task("b", std::nullopt, Priority::Medium),
       open_task("a", std::nullopt, Priority::Low)},
      {"no due date, same priority: id decides", open_task("a", std::nullopt, Priority::Low),
       open_task("b", std::nullopt, Priority::Low)},
      {"medium before low", open_task("b", tomorrow, Priority::Medium),
       open_task("a", tomorrow, Priority::Low)},
      {"completed: id alone, not due date", done_task("a", Date::ymd(2026, 12, 1), Priority::Low),
       done_task("b", yesterday, Priority::High)},
      {"completed: id alone, not due presence", done_task("a", std::nullopt, Priority::Low),
       done_task("b", kToday, Priority::High)},
      {"a prefix comes first", open_task("abc", kToday, Priority::High),
       open_task("abcd", kToday, Priority::High)},
      {"ids compare as unsigned bytes", done_task("z", kToday, Priority::High),
       done_task("\xc3\xa9", kToday, Priority::High)},
      {"ids compare by byte, not by case-folded text", open_task("B", std::nullopt, Priority::Low),
       open_task("a", std::nullopt, Priority::Low)},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pair is checked in both directions, so the comparison must be antisymmetric for it.
    EXPECT_EQ(compare_tasks(c.first, c.second, kToday), std::strong_ordering::less);
    EXPECT_EQ(compare_tasks(c.second, c.first, kToday), std::strong_ordering::greater);
  }
}

// Comparing a key with itself must give equal, for both open and completed keys.
TEST(TaskOrder, ATaskEqualsOnlyItself) {
  const TaskOrderKey task = open_task("a", kToday, Priority::High);
  EXPECT_EQ(compare_tasks(task, task, kToday), std::strong_ordering::equal);
  const TaskOrderKey done = done_task("a", std::nullopt, Priority::Low);
  EXPECT_EQ(compare_tasks(done, done, kToday), std::strong_ordering::equal);
}

TEST(TaskOrder, GeneratedListsSortToOneTotalOrder) {
  // A fixed seed keeps every run on the same lists.
  std::mt19937_64 rng(1109);
  // coin gives a due date three times in four and a completed task one time in four; due dates
  // within 12 days either side of today reach every class.
  std::uniform_int_distribution<int> coin(0, 3);
  std::uniform_int_distribution<int64_t> offset(-12, 12);
  std::uniform_int_distribution<int> priority(0, 2);
  for (int round = 0; round < 40; ++round) {
    // Unique ids; few distinct due dates and priorities so that every tie-breaker is exercised.
    std::vector<std::string> ids;
    ids.reserve(120);
    for (int i = 0; i < 120; ++i) {
      // The '-i' suffix makes each id unique even when the random prefix repeats, so any tie
      // between two tasks would be a comparison error.
      ids.push_back(std::to_string(rng() % 100000) + "-" + std::to_string(i));
    }
    std::vector<TaskOrderKey> tasks;
    tasks.reserve(ids.size());
    for (const std::string& id : ids) {
      std::optional<Date> due;
      if (coin(rng) != 0) due = add_days(kToday, offset(rng));
      tasks.push_back({coin(rng) == 0, due, static_cast<Priority>(priority(rng)), id});
    }
    // std::is_lt turns the three-way result into the less-than predicate the sort needs.
    const auto before = [](const TaskOrderKey& a, const TaskOrderKey& b) {
      return std::is_lt(compare_tasks(a, b, kToday));
    };
    std::vector<TaskOrderKey> sorted = tasks;
    std::stable_sort(sorted.begin(), sorted.end(), before);
    // Strictly increasing along the whole list: antisymmetric, transitive, no ties.
    for (size_t i = 0; i < sorted.size(); ++i) {
      for (size_t j = i + 1; j < sorted.size(); ++j) {
        // Comparing every pair, 7140 for 120 tasks, checks transitivity directly rather than only
        // between neighbours.
        ASSERT_EQ(compare_tasks(sorted[i], sorted[j], kToday), std::strong_ordering::less)
            << sorted[i].id << " vs " << sorted[j].id;
        ASSERT_EQ(compare_tasks(sorted[j], sorted[i], kToday), std::strong_ordering::greater);
      }
    }
    // The outcome does not depend on the input order.
    std::vector<TaskOrderKey> shuffled = tasks;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::stable_sort(shuffled.begin(), shuffled.end(), before);
    // With no ties, a stable sort of any permutation must give the same id sequence.
    for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(shuffled[i].id, sorted[i].id);
    // Open tasks by class, then completed tasks by id.
    int last_rank = -1;
    for (const TaskOrderKey& task : sorted) {
      const std::optional<UrgencyClass> urgency = classify(task.completed, task.due, kToday);
      // Ranks use the enum value of the class, with 5 for completed tasks, so a non-decreasing
      // sequence means open classes come in enum order and completed tasks come last.
      const int rank = urgency ? static_cast<int>(*urgency) : 5;
      ASSERT_GE(rank, last_rank) << task.id;
      last_rank = rank;
    }
  }
}

}  // namespace
}  // namespace brivel
