#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "logic/pause_rules.hpp"
#include "logic/streaks.hpp"
#include "repo/challenges.hpp"
#include "repo/checkins.hpp"
#include "repo/tasks.hpp"

namespace brivel {

// One active challenge whose current period contains today.
struct TodayEntry {
  Challenge challenge;
  Period period;
  PeriodStatus status = PeriodStatus::Pending;
  std::int64_t current_streak = 0;
  bool paused = false;           // the current period is paused
  std::optional<DateRun> pause;  // the run of pause days that holds today, if any

  // Skipped, or paused and not done: out of the day's counts.
  bool excused() const { return is_excused(status, paused); }
};

// What today looks like for the challenges: the entries by challenge id, and the global streaks.
struct ChallengeDay {
  std::vector<TodayEntry> entries;
  std::int64_t done = 0;
  std::int64_t excused = 0;  // entries left out of the counts
  GlobalStreaks streaks;

  // The entries that count: all but the excused ones.
  std::int64_t total() const { return static_cast<std::int64_t>(entries.size()) - excused; }
  // Counted entries whose current period is not done (pending or missed).
  std::int64_t pending() const { return total() - done; }
};

// The challenge side of the day, from the active challenges, the marks of every challenge
// (read_marks) and every pause. The reminder counts its pending challenges with this same routine.
ChallengeDay compute_challenge_day(const std::vector<Challenge>& active,
                                   const MarksByChallenge& marks, Date today,
                                   const PauseBook& pauses = {});

struct TodaySnapshot {
  Date date;
  ChallengeDay challenges;
  std::vector<Task> open_tasks;  // in the task order for `date`
};

// Runs the day's rollover, then reads and computes the snapshot (caller holds the lock).
TodaySnapshot build_today_snapshot(SQLite::Database& db, Date today, std::string_view timestamp);

// By value: pass an rvalue to move the tasks' texts into the document.
Json to_json(TodaySnapshot snapshot);

}  // namespace brivel
