/*
 * Maps rows of `pauses` to Pause values, parsing stored date texts into Date values and formatting
 * them back on writes. A null challenge_id marks a pause that applies to every challenge, which is
 * why list_pauses_for includes those rows. A PauseBook built from the rows answers which days are
 * paused for each challenge. challenge_json uses it to attach the run of pause days that contains
 * today.
 */
#include "repo/pauses.hpp"

#include <SQLiteCpp/Statement.h>

#include "db/bind.hpp"
#include "repo/challenges.hpp"

namespace brivel {
namespace {

// A macro so that WHERE clauses can be joined to it as literals. read_row reads the columns by
// their position in this list.
#define BRIVEL_PAUSE_SELECT \
  "SELECT id, challenge_id, start_date, end_date, created_at, updated_at FROM pauses"

// Ordering ties on start_date by id keeps the order stable.
constexpr std::string_view kOrder = " ORDER BY start_date ASC, id ASC";

// A null challenge_id or end_date leaves the optional empty. A stored date that does not parse
// throws a db error naming the pause and the text.
Pause read_row(SQLite::Statement& q) {
  Pause p;
  p.id = q.getColumn(0).getString();
  if (!q.getColumn(1).isNull()) p.challenge_id = q.getColumn(1).getString();
  const std::string start = q.getColumn(2).getString();
  const std::optional<Date> first = parse_date(start);
  if (!first) throw AppError::db("invalid start_date in pause " + p.id + ": " + start);
  p.start = *first;
  if (!q.getColumn(3).isNull()) {
    const std::string end = q.getColumn(3).getString();
    p.end = parse_date(end);
    if (!p.end) throw AppError::db("invalid end_date in pause " + p.id + ": " + end);
  }
  p.created_at = q.getColumn(4).getString();
  p.updated_at = q.getColumn(5).getString();
  return p;
}

std::vector<Pause> read_all(SQLite::Statement& q) {
  std::vector<Pause> out;
  while (q.executeStep()) out.push_back(read_row(q));
  return out;
}

// Turns an absent end into nullopt, so bind_optional writes NULL.
std::optional<std::string> end_text(const Pause& p) {
  return p.end ? std::optional(format_date(*p.end)) : std::nullopt;
}

}  // namespace

Json to_json(const Pause& p) {
  Json out = Json::object();
  out["id"] = p.id;
  out["challengeId"] = p.challenge_id ? Json(*p.challenge_id) : Json(nullptr);
  out["startDate"] = format_date(p.start);
  out["endDate"] = p.end ? Json(format_date(*p.end)) : Json(nullptr);
  out["createdAt"] = p.created_at;
  out["updatedAt"] = p.updated_at;
  return out;
}

Json to_json(const DateRun& run) {
  Json out = Json::object();
  out["startDate"] = format_date(run.first);
  out["endDate"] = run.last ? Json(format_date(*run.last)) : Json(nullptr);
  return out;
}

std::vector<Pause> list_pauses(SQLite::Database& db) {
  SQLite::Statement q(db, BRIVEL_PAUSE_SELECT + std::string(kOrder));
  return read_all(q);
}

// Matches this challenge's own pauses and the global ones, whose challenge_id is NULL.
std::vector<Pause> list_pauses_for(SQLite::Database& db, std::string_view challenge_id) {
  SQLite::Statement q(db, BRIVEL_PAUSE_SELECT " WHERE challenge_id IS NULL OR challenge_id = ?1" +
                              std::string(kOrder));
  q.bind(1, std::string(challenge_id));
  return read_all(q);
}

std::optional<Pause> find_pause(SQLite::Database& db, std::string_view id) {
  SQLite::Statement q(db, BRIVEL_PAUSE_SELECT " WHERE id = ?1");
  q.bind(1, std::string(id));
  if (!q.executeStep()) return std::nullopt;
  return read_row(q);
}

Pause get_pause(SQLite::Database& db, std::string_view id) {
  std::optional<Pause> p = find_pause(db, id);
  if (!p) throw AppError::not_found("pause " + std::string(id) + " not found");
  return std::move(*p);
}

// ?5 appears twice, so created_at and updated_at are equal on insert.
void insert_pause(SQLite::Database& db, const Pause& p, std::string_view timestamp) {
  SQLite::Statement q(db,
                      "INSERT INTO pauses (id, challenge_id, start_date, end_date, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)");
  q.bind(1, p.id);
  db::bind_optional(q, 2, p.challenge_id);
  q.bind(3, format_date(p.start));
  db::bind_optional(q, 4, end_text(p));
  q.bind(5, std::string(timestamp));
  q.exec();
}

// A missing id matches no row and changes nothing.
void update_pause_row(SQLite::Database& db, const Pause& p, std::string_view timestamp) {
  SQLite::Statement q(db,
                      "UPDATE pauses SET challenge_id = ?2, start_date = ?3, end_date = ?4, "
                      "updated_at = ?5 WHERE id = ?1");
  q.bind(1, p.id);
  db::bind_optional(q, 2, p.challenge_id);
  q.bind(3, format_date(p.start));
  db::bind_optional(q, 4, end_text(p));
  q.bind(5, std::string(timestamp));
  q.exec();
}

bool delete_pause_row(SQLite::Database& db, std::string_view id) {
  SQLite::Statement q(db, "DELETE FROM pauses WHERE id = ?1");
  q.bind(1, std::string(id));
  return q.exec() > 0;
}

PauseBook read_pause_book(SQLite::Database& db) { return PauseBook(list_pauses(db)); }

// When there are no pauses at all, the lookup is skipped. The "pause" key is added only when a
// merged run contains `today`.
Json challenge_json(const Challenge& challenge, const PauseBook& pauses, Date today) {
  Json out = to_json(challenge);
  if (pauses.empty()) return out;
  if (auto run = pauses.days_for(challenge.id).run_containing(today)) out["pause"] = to_json(*run);
  return out;
}

// Reads only the pauses that apply to this challenge, rather than building the whole book.
Json challenge_json(SQLite::Database& db, const Challenge& challenge, Date today) {
  return challenge_json(challenge, PauseBook(list_pauses_for(db, challenge.id)), today);
}

}  // namespace brivel
