/*
 * Maps rows of `checkins`, the marks set on a challenge's periods, to Checkin values. read_marks
 * reads all marks in a compact form, and marks are written either singly through an upsert or in
 * bulk through one reused insert. Reads share kColumns, which read_row indexes by position. Writes
 * fill the parameters ?1 to ?7 of kInsert in the same order, through both bind_mark and
 * CheckinInserter::insert. A stored status that is Pending or does not parse is a db error, since
 * a stored row is always a settled mark.
 */
#include "repo/checkins.hpp"

#include <SQLiteCpp/Statement.h>

#include "db/errors.hpp"
#include "db/row_reader.hpp"

namespace brivel {
namespace {

constexpr std::string_view kColumns =
    "id, challenge_id, period_index, period_start, period_end, status, marked_at, marked_on";

// Column indexes 0 to 7 follow kColumns. A status text that parses to Pending throws just as an
// unknown text does.
Checkin read_row(SQLite::Statement& q) {
  Checkin c;
  c.id = q.getColumn(0).getInt64();
  c.challenge_id = q.getColumn(1).getString();
  c.period_index = q.getColumn(2).getInt64();
  c.period_start = q.getColumn(3).getString();
  c.period_end = q.getColumn(4).getString();
  std::string status = q.getColumn(5).getString();
  auto s = parse_period_status(status);
  if (!s || *s == PeriodStatus::Pending) throw AppError::db("unknown check-in status: " + status);
  c.status = *s;
  c.marked_at = q.getColumn(6).getString();
  c.marked_on = q.getColumn(7).getString();
  return c;
}

// Parameter numbers follow the column order of kInsert.
void bind_mark(SQLite::Statement& q, const NewCheckin& m) {
  q.bind(1, m.challenge_id);
  q.bind(2, m.period_index);
  q.bind(3, m.period_start);
  q.bind(4, m.period_end);
  q.bind(5, std::string(to_string(m.status)));
  q.bind(6, m.marked_at);
  q.bind(7, m.marked_on);
}

// Used with a RETURNING statement: the first step yields the stored row. When no row comes back,
// db::record_not_found is thrown.
Checkin returned_row(SQLite::Statement& q) {
  if (!q.executeStep()) throw db::record_not_found();
  Checkin c = read_row(q);
  // Step to the end so the statement completes before it is reset.
  while (q.executeStep()) {
  }
  return c;
}

// A std::string rather than a string_view, so that upsert_checkin can append its conflict clause
// with +.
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

std::int64_t count_all_checkins(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT COUNT(*) FROM checkins");
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// The cached pointer saves a hash lookup on each row while consecutive rows belong to the same
// challenge. When the id changes, the map is looked up again, so ids that reappear later in
// storage order still join their own list.
MarksByChallenge read_marks(SQLite::Database& db) {
  db::RowReader rows(db, "SELECT challenge_id, period_index, status FROM checkins");
  // Rows come in storage order: gather each challenge's marks, then sort each list once.
  std::unordered_map<std::string, std::vector<PeriodMarks::Mark>> gathered;
  // Stays valid across later insertions into `gathered`, because std::unordered_map never moves
  // its elements when it rehashes.
  std::vector<PeriodMarks::Mark>* current = nullptr;
  std::string current_id;
  while (rows.step()) {
    std::string_view id = rows.text(0);
    if (current == nullptr || id != current_id) {
      current_id.assign(id);
      current = &gathered[current_id];
    }
    std::string_view status = rows.text(2);
    // The text is matched by hand. "done", "missed" and "skipped" are accepted; anything else,
    // "pending" included, throws.
    PeriodStatus parsed = PeriodStatus::Pending;
    if (status == "done") {
      parsed = PeriodStatus::Done;
    } else if (status == "missed") {
      parsed = PeriodStatus::Missed;
    } else if (status == "skipped") {
      parsed = PeriodStatus::Skipped;
    } else {
      throw AppError::db("unknown check-in status: " + std::string(status));
    }
    current->push_back({rows.int64(1), parsed});
  }
  MarksByChallenge out;
  out.reserve(gathered.size());
  // Only challenges with at least one row get an entry. marks_of supplies the empty case.
  for (auto& [id, marks] : gathered) out.emplace(id, PeriodMarks(std::move(marks)));
  return out;
}

// A function-local static, so the returned reference stays valid for any challenge without marks,
// without allocating anything per call.
const PeriodMarks& marks_of(const MarksByChallenge& marks, const std::string& challenge_id) {
  static const PeriodMarks kNoMarks;
  auto found = marks.find(challenge_id);
  return found == marks.end() ? kNoMarks : found->second;
}

// On a clash of (challenge_id, period_index), the row keeps its id and takes the new bounds,
// status and marking times. For example, marking period 3 done and then missed leaves one row with
// the first id and the status missed.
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

// The statement is prepared once here and reused by every insert call.
CheckinInserter::CheckinInserter(SQLite::Database& db) : statement_(db, kInsert) {}

void CheckinInserter::insert(const NewCheckin& mark) {
  // Resetting first lets the statement that ran on the previous call run again with new bindings.
  statement_.reset();
  // The texts outlive the step, so the engine need not copy them.
  statement_.bindNoCopy(1, mark.challenge_id);
  statement_.bind(2, mark.period_index);
  statement_.bindNoCopy(3, mark.period_start);
  statement_.bindNoCopy(4, mark.period_end);
  statement_.bindNoCopy(5, to_string(mark.status).data());
  statement_.bindNoCopy(6, mark.marked_at);
  statement_.bindNoCopy(7, mark.marked_on);
  statement_.exec();
}

bool delete_checkin(SQLite::Database& db, std::string_view challenge_id, std::int64_t index) {
  SQLite::Statement q(db, "DELETE FROM checkins WHERE challenge_id = ?1 AND period_index = ?2");
  q.bind(1, std::string(challenge_id));
  q.bind(2, index);
  return q.exec() > 0;
}

// When that period has no mark, no row matches and the update changes nothing, silently.
void restate_checkin_bounds(SQLite::Database& db, std::string_view challenge_id,
                            const Period& period) {
  SQLite::Statement q(db,
                      "UPDATE checkins SET period_start = ?1, period_end = ?2 "
                      "WHERE challenge_id = ?3 AND period_index = ?4");
  q.bind(1, format_date(period.first));
  q.bind(2, format_date(period.last));
  q.bind(3, std::string(challenge_id));
  q.bind(4, period.index);
  q.exec();
}

}  // namespace brivel
