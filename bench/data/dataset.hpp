// Realistic data sets for the benchmarks: challenges of every periodicity with years of marks, and
// many tasks, written straight into a Brivel database.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/date.hpp"

namespace brivel::bench {

struct DatasetSpec {
  int challenges = 50;        // active challenges, a mix of daily, weekly and custom
  int archived = 5;           // archived challenges on top, with marks too
  int years = 10;             // history length: challenges start this many years before today
  int tasks = 20000;          // half open, half completed, due dates spread over two years
  double done_ratio = 0.8;    // share of past periods marked done
  double missed_ratio = 0.1;  // share marked missed; the rest stays pending
  std::uint64_t seed = 20261109;
};

struct DatasetSize {
  std::int64_t challenges = 0;
  std::int64_t checkins = 0;
  std::int64_t tasks = 0;
};

// Creates (or fills) the database `data_dir`/brivel.sqlite3 for `today` with `spec`, in one
// transaction, and marks the day as rolled over so reads measure reads.
DatasetSize generate_dataset(const std::filesystem::path& data_dir, Date today,
                             const DatasetSpec& spec);

// Adds a pause to every challenge of a data set made by generate_dataset for `today` with `spec`:
// two weeks each, at a different time of the last years for each one, and one pause of every
// challenge a year ago, so that streaks, totals and the rollover all meet paused periods.
// Returns how many pauses it wrote.
std::int64_t add_pauses(const std::filesystem::path& data_dir, Date today, const DatasetSpec& spec);

// `count` daily mark_missed challenges started `days` days before `today`, with no marks and no
// rollover yet: the state after a long absence.
// With `paused`, each has a pause of a month in that absence as well.
void generate_absence(const std::filesystem::path& data_dir, Date today, int count, int days,
                      bool paused = false);

}  // namespace brivel::bench
