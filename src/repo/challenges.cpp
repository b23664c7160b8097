/*
 * Maps rows of the `challenges` table to Challenge values and back, and renders them as JSON.
 * Every read shares one column list, so read_row can take columns by position. Every write shares
 * bind_challenge_fields for parameters ?2 to ?10, while each statement binds the id to ?1 and the
 * timestamp to ?11 itself. Stored enum texts that do not parse raise a db error instead of
 * yielding a partial record. calendar_of turns a stored challenge into the period calendar used
 * elsewhere, and fails the same way on stored dates that do not parse.
 */
#include "repo/challenges.hpp"

#include <SQLiteCpp/Statement.h>

#include "db/bind.hpp"

namespace brivel {
namespace {

// A macro rather than a constant, so that string-literal concatenation can append a WHERE clause
// at compile time, as kSelectById does. read_row reads the columns by their position in this list.
#define BRIVEL_CHALLENGE_SELECT                                                            \
  "SELECT id, name, description, periodicity, interval_days, start_date, end_date, "       \
  "total_periods, weekly_target, missed_policy, archived_at, created_at, updated_at FROM " \
  "challenges"

constexpr std::string_view kColumns = BRIVEL_CHALLENGE_SELECT;
constexpr const char* kSelectById = BRIVEL_CHALLENGE_SELECT " WHERE id = ?1";

std::optional<std::string> opt_text(const SQLite::Column& c) {
  return c.isNull() ? std::nullopt : std::optional(c.getString());
}

std::optional<std::int64_t> opt_int(const SQLite::Column& c) {
  return c.isNull() ? std::nullopt : std::optional(c.getInt64());
}

// Column indexes 0 to 12 follow BRIVEL_CHALLENGE_SELECT, so reordering that list breaks this
// function. A periodicity or missed_policy text that does not parse throws a db error, which
// aborts the whole list or lookup that is reading the row.
Challenge read_row(SQLite::Statement& q) {
  Challenge c;
  c.id = q.getColumn(0).getString();
  c.fields.name = q.getColumn(1).getString();
  c.fields.description = opt_text(q.getColumn(2));
  std::string periodicity = q.getColumn(3).getString();
  auto p = parse_periodicity(periodicity);
  if (!p) throw AppError::db("unknown periodicity: " + periodicity);
  c.fields.periodicity = *p;
  c.fields.interval_days = q.getColumn(4).getInt64();
  c.fields.start_date = q.getColumn(5).getString();
  c.fields.end_date = opt_text(q.getColumn(6));
  c.fields.total_periods = opt_int(q.getColumn(7));
  c.fields.weekly_target = opt_int(q.getColumn(8));
  std::string policy = q.getColumn(9).getString();
  auto m = parse_missed_policy(policy);
  if (!m) throw AppError::db("unknown missed_policy: " + policy);
  c.fields.missed_policy = *m;
  c.archived_at = opt_text(q.getColumn(10));
  c.created_at = q.getColumn(11).getString();
  c.updated_at = q.getColumn(12).getString();
  return c;
}

using db::bind_optional;

}  // namespace

// Leaves ?1 and ?11 unbound so that one binder serves both insert_challenge and
// update_challenge_row. Those two statements number their parameters alike: ?1 is the id, ?2 to
// ?10 are these fields and ?11 is the timestamp.
void bind_challenge_fields(SQLite::Statement& q, const ChallengeFields& f) {
  q.bind(2, f.name);
  bind_optional(q, 3, f.description);
  q.bind(4, std::string(to_string(f.periodicity)));
  q.bind(5, f.interval_days);
  q.bind(6, f.start_date);
  bind_optional(q, 7, f.end_date);
  bind_optional(q, 8, f.total_periods);
  bind_optional(q, 9, f.weekly_target);
  q.bind(10, std::string(to_string(f.missed_policy)));
}

// An empty optional becomes JSON null rather than a missing key, so every key is always present.
Json to_json(const Challenge& c) {
  auto opt = [](const auto& v) { return v ? Json(*v) : Json(nullptr); };
  Json out = Json::object();
  out["id"] = c.id;
  out["name"] = c.fields.name;
  out["description"] = opt(c.fields.description);
  out["periodicity"] = to_string(c.fields.periodicity);
  out["intervalDays"] = c.fields.interval_days;
  out["startDate"] = c.fields.start_date;
  out["endDate"] = opt(c.fields.end_date);
  out["totalPeriods"] = opt(c.fields.total_periods);
  out["weeklyTarget"] = opt(c.fields.weekly_target);
  out["missedPolicy"] = to_string(c.fields.missed_policy);
  out["archivedAt"] = opt(c.archived_at);
  out["createdAt"] = c.created_at;
  out["updatedAt"] = c.updated_at;
  return out;
}

// An absent end_date passes no end to the calendar. A present end_date that does not parse throws,
// just as an unparsable start_date does.
PeriodCalendar calendar_of(const Challenge& c) {
  auto start = parse_date(c.fields.start_date);
  if (!start) throw AppError::db("invalid start_date in challenge " + c.id);
  std::optional<Date> end;
  if (c.fields.end_date) {
    end = parse_date(*c.fields.end_date);
    if (!end) throw AppError::db("invalid end_date in challenge " + c.id);
  }
  return PeriodCalendar(c.fields.periodicity, c.fields.interval_days, *start, end,
                        c.fields.total_periods);
}

// Only Active and Archived add a WHERE clause, so All returns every row. Ordering ties on
// created_at by id keeps the order stable between calls.
std::vector<Challenge> list_challenges(SQLite::Database& db, ChallengeFilter filter) {
  std::string sql(kColumns);
  if (filter == ChallengeFilter::Active) sql += " WHERE archived_at IS NULL";
  if (filter == ChallengeFilter::Archived) sql += " WHERE archived_at IS NOT NULL";
  sql += " ORDER BY created_at DESC, id ASC";
  SQLite::Statement q(db, sql);
  std::vector<Challenge> out;
  while (q.executeStep()) out.push_back(read_row(q));
  return out;
}

// Only one step is taken, so at most the first matching row is read. No row gives nullopt.
std::optional<Challenge> find_challenge(SQLite::Database& db, std::string_view id) {
  SQLite::Statement q(db, kSelectById);
  q.bind(1, std::string(id));
  if (!q.executeStep()) return std::nullopt;
  return read_row(q);
}

AppError challenge_not_found(std::string_view id) {
  return AppError::not_found("challenge " + std::string(id) + " not found");
}

// Moving the value out of the optional avoids copying the record.
Challenge get_challenge(SQLite::Database& db, std::string_view id) {
  auto c = find_challenge(db, id);
  if (!c) throw challenge_not_found(id);
  return std::move(*c);
}

void insert_challenge(SQLite::Database& db, std::string_view id, const ChallengeFields& fields,
                      std::string_view timestamp) {
  // ?11 appears twice, so created_at and updated_at get the same timestamp. archived_at is not
  // written here.
  SQLite::Statement q(db,
                      "INSERT INTO challenges (id, name, description, periodicity, interval_days, "
                      "start_date, end_date, total_periods, weekly_target, missed_policy, "
                      "created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11)");
  q.bind(1, std::string(id));
  bind_challenge_fields(q, fields);
  q.bind(11, std::string(timestamp));
  q.exec();
}

void update_challenge_row(SQLite::Database& db, std::string_view id, const ChallengeFields& fields,
                          std::string_view timestamp) {
  // When no row has this id, nothing is updated and nothing is reported, because the count that
  // exec returns is ignored.
  SQLite::Statement q(db,
                      "UPDATE challenges SET name = ?2, description = ?3, periodicity = ?4, "
                      "interval_days = ?5, start_date = ?6, end_date = ?7, total_periods = ?8, "
                      "weekly_target = ?9, missed_policy = ?10, updated_at = ?11 WHERE id = ?1");
  q.bind(1, std::string(id));
  bind_challenge_fields(q, fields);
  q.bind(11, std::string(timestamp));
  q.exec();
}

void set_archived(SQLite::Database& db, std::string_view id, bool archived,
                  std::string_view timestamp) {
  // When archiving, COALESCE keeps an existing archive time. For example, a challenge archived at
  // T1 and archived again at T2 keeps archived_at = T1 while updated_at becomes T2.
  SQLite::Statement q(
      db, archived ? "UPDATE challenges SET archived_at = COALESCE(archived_at, ?2), "
                     "updated_at = ?2 WHERE id = ?1"
                   : "UPDATE challenges SET archived_at = NULL, updated_at = ?2 WHERE id = ?1");
  q.bind(1, std::string(id));
  q.bind(2, std::string(timestamp));
  q.exec();
}

// exec returns the number of changed rows, so the result is true only when a row with this id
// existed.
bool delete_challenge_row(SQLite::Database& db, std::string_view id) {
  SQLite::Statement q(db, "DELETE FROM challenges WHERE id = ?1");
  q.bind(1, std::string(id));
  return q.exec() > 0;
}

// COUNT(*) always yields exactly one row, so the step's result is not checked. A challenge with no
// check-ins gives 0.
std::int64_t count_checkins(SQLite::Database& db, std::string_view challenge_id) {
  SQLite::Statement q(db, "SELECT COUNT(*) FROM checkins WHERE challenge_id = ?1");
  q.bind(1, std::string(challenge_id));
  q.executeStep();
  return q.getColumn(0).getInt64();
}

}  // namespace brivel
