/*
 * Counts activity per calendar day between two date keys by running two grouped queries and adding
 * their counts into one map keyed by day number. The first counts check-ins marked done on each
 * `marked_on` day, the second counts tasks completed on each local day. The shared lambda binds
 * both bounds to ?1 and ?2 of each query.
 */
#include "repo/activity.hpp"

#include <string>

#include <SQLiteCpp/Statement.h>

#include "base/date.hpp"

namespace brivel {

std::unordered_map<std::int64_t, std::int64_t> count_activity_by_day(SQLite::Database& db,
                                                                     std::string_view from,
                                                                     std::string_view to) {
  std::unordered_map<std::int64_t, std::int64_t> by_day;
  auto collect = [&](const char* sql) {
    SQLite::Statement q(db, sql);
    q.bind(1, std::string(from));
    q.bind(2, std::string(to));
    while (q.executeStep()) {
      // A row whose day text does not parse is skipped. A day found by both queries gets both
      // counts added: 2 check-ins and 3 tasks on one day give 5.
      if (auto d = parse_date(q.getColumn(0).getString())) {
        by_day[d->day_number()] += q.getColumn(1).getInt64();
      }
    }
  };
  collect(
      "SELECT marked_on, COUNT(*) FROM checkins WHERE status = 'done' AND marked_on BETWEEN ?1 "
      "AND ?2 GROUP BY marked_on");
  collect(
      "SELECT date(completed_at, 'localtime') AS day, COUNT(*) FROM tasks WHERE completed_at "
      "IS NOT NULL AND date(completed_at, 'localtime') BETWEEN ?1 AND ?2 GROUP BY day");
  return by_day;
}

}  // namespace brivel
