/*
 * Checks that PeriodMarks keeps one status per period index, whether marks arrive through set or
 * the constructor, and that a later mark for an index replaces the earlier one. An index without a
 * mark reads as pending, whether it is negative, inside the range or past the largest.
 */
#include <gtest/gtest.h>

#include "logic/streaks.hpp"

namespace brivel {
namespace {

using enum PeriodStatus;

TEST(PeriodMarksTest, SetInAnyOrderKeepsOneMarkPerIndex) {
  PeriodMarks marks;
  for (auto [index, status] : {std::pair{5, kDone},
                               {1, kMissed},
                               {9, kDone},
                               {3, kDone},
                               {1, kDone},
                               {9, kMissed},
                               {0, kDone}}) {
    marks.set(index, status);
  }
  EXPECT_EQ(marks.done_indexes(), (std::vector<std::int64_t>{0, 1, 3, 5}));
  EXPECT_EQ(marks.status(9), kMissed);
  EXPECT_EQ(marks.status(2), kPending);
  EXPECT_EQ(marks.status(10), kPending);
  EXPECT_EQ(marks.status(-1), kPending);
}

TEST(PeriodMarksTest, BuiltFromUnsortedMarksTheLaterOfTwoHolds) {
  PeriodMarks marks({{7, kDone}, {2, kMissed}, {7, kMissed}, {4, kDone}, {2, kDone}});
  EXPECT_EQ(marks.done_indexes(), (std::vector<std::int64_t>{2, 4}));
  EXPECT_EQ(marks.status(7), kMissed);
  // Done indexes 2 and 4 have the pending 3 between them, so no streak is longer than 1.
  EXPECT_EQ(longest_streak(marks), 1);
  EXPECT_EQ(PeriodMarks().status(0), kPending);
}

}  // namespace
}  // namespace brivel
