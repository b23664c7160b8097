#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "base/app_error.hpp"
#include "logic/period.hpp"
#include "logic/records.hpp"
#include "logic/streaks.hpp"

namespace brivel {

Json to_json(const Checkin& checkin);

// A mark to write: everything but the id.
struct NewCheckin {
  std::string challenge_id;
  std::int64_t period_index = 0;
  std::string period_start;
  std::string period_end;
  PeriodStatus status = PeriodStatus::Done;
  std::string marked_at;
  std::string marked_on;
};

// The check-ins of one challenge, by period index.
std::vector<Checkin> list_checkins(SQLite::Database& db, std::string_view challenge_id);

// How many check-ins there are, of every challenge.
std::int64_t count_all_checkins(SQLite::Database& db);

// Every check-in, by challenge id and then period index.
std::vector<Checkin> list_all_checkins(SQLite::Database& db);

// The marks of each challenge that has any, by challenge id: only the three columns the streaks,
// the statistics and the rollover need, read in one pass in storage order.
using MarksByChallenge = std::unordered_map<std::string, PeriodMarks>;
MarksByChallenge read_marks(SQLite::Database& db);

// The marks of `challenge_id`; none when it has no check-in.
const PeriodMarks& marks_of(const MarksByChallenge& marks, const std::string& challenge_id);

// Inserts or, when the period already has a mark, replaces its bounds, status and marking time
// while keeping its id. Returns the stored row.
Checkin upsert_checkin(SQLite::Database& db, const NewCheckin& mark);

// Plain inserts for periods known to have no mark (the rollover, the backup import), with one
// prepared statement reused for every row.
class CheckinInserter {
 public:
  explicit CheckinInserter(SQLite::Database& db);
  void insert(const NewCheckin& mark);

 private:
  SQLite::Statement statement_;
};

// Returns whether a mark was deleted.
bool delete_checkin(SQLite::Database& db, std::string_view challenge_id, std::int64_t index);

// Stores `period`'s bounds with the mark of that period of `challenge_id`, if it has one (after
// the challenge's end moved and the period's clipped bounds changed).
void restate_checkin_bounds(SQLite::Database& db, std::string_view challenge_id,
                            const Period& period);

}  // namespace brivel
