#include "repo/checkins.hpp"

#include <SQLiteCpp/Statement.h>

#include "db/errors.hpp"

namespace brivel {
namespace {

constexpr std::string_view kColumns =
    "id, challenge_id, period_index, period_start, period_end, status, marked_at, marked_on";

Checkin read_row(SQLite::Statement& q) {
  Checkin c;
  c.id = q.getColumn(0).getInt64();
  c.challenge_id = q.getColumn(1).getString();
  c.period_index = q.getColumn(2).getInt64();
  c.period_start = q.getColumn(3).getString();
  c.period_end = q.getColumn(4).getString();
  std::string status = q.getColumn(5).getString();
  auto s = parse_period_status(status);
  if (!s || *s == PeriodStatus::kPending) throw AppError::db("unknown check-in status: " + status);
  c.status = *s;
  c.marked_at = q.getColumn(6).getString();
  c.marked_on = q.getColumn(7).getString();
  return c;
}

void bind_mark(SQLite::Statement& q, const NewCheckin& m) {
  q.bind(1, m.challenge_id);
  q.bind(2, m.period_index);
  q.bind(3, m.period_start);
  q.bind(4, m.period_end);
  q.bind(5, std::string(to_string(m.status)));
  q.bind(6, m.marked_at);
  q.bind(7, m.marked_on);
}

Checkin returned_row(SQLite::Statement& q) {
  if (!q.executeStep()) throw db::record_not_found();
  Checkin c = read_row(q);
  // Step to the end so the statement completes before it is reset.
  while (q.executeStep()) {
  }
  return c;
}

const std::string kInsert =
    "INSERT INTO checkins (challenge_id, period_index, period_start, period_end, status, "
    "marked_at, marked_on) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

}  // namespace

Json to_json(const Checkin& c) {
  Json out = Json::object();
  out["id"] = c.id;
  out["challengeId"] = c.challenge_id;
  out["periodIndex"] = c.period_index;
  out["periodStart"] = c.period_start;
  out["periodEnd"] = c.period_end;
  out["status"] = to_string(c.status);
  out["markedAt"] = c.marked_at;
  out["markedOn"] = c.marked_on;
  return out;
}

std::vector<Checkin> list_checkins(SQLite::Database& db, std::string_view challenge_id) {
  SQLite::Statement q(db, "SELECT " + std::string(kColumns) +
                              " FROM checkins WHERE challenge_id = ?1 ORDER BY period_index ASC");
  q.bind(1, std::string(challenge_id));
  std::vector<Checkin> out;
  while (q.executeStep()) out.push_back(read_row(q));
  return out;
}

std::vector<Checkin> list_all_checkins(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT " + std::string(kColumns) +
                              " FROM checkins ORDER BY challenge_id ASC, period_index ASC");
  std::vector<Checkin> out;
  while (q.executeStep()) out.push_back(read_row(q));
  return out;
}

Checkin upsert_checkin(SQLite::Database& db, const NewCheckin& mark) {
  SQLite::Statement q(db, kInsert +
                              " ON CONFLICT(challenge_id, period_index) DO UPDATE SET "
                              "period_start = excluded.period_start, "
                              "period_end = excluded.period_end, status = excluded.status, "
                              "marked_at = excluded.marked_at, marked_on = excluded.marked_on "
                              "RETURNING " +
                              std::string(kColumns));
  bind_mark(q, mark);
  return returned_row(q);
}

CheckinInserter::CheckinInserter(SQLite::Database& db)
    : statement_(db, kInsert + " RETURNING " + std::string(kColumns)) {}

Checkin CheckinInserter::insert(const NewCheckin& mark) {
  statement_.reset();
  bind_mark(statement_, mark);
  return returned_row(statement_);
}

bool delete_checkin(SQLite::Database& db, std::string_view challenge_id, std::int64_t index) {
  SQLite::Statement q(db, "DELETE FROM checkins WHERE challenge_id = ?1 AND period_index = ?2");
  q.bind(1, std::string(challenge_id));
  q.bind(2, index);
  return q.exec() > 0;
}

}  // namespace brivel
