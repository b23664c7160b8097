/*
 * Reads, writes and deletes the notes of a challenge's periods, keyed by the pair (challenge_id,
 * period_index).
 */
#include "repo/period_notes.hpp"

#include <SQLiteCpp/Statement.h>

namespace brivel {

// emplace keeps the first note if an index repeats. The map holds no order.
std::unordered_map<std::int64_t, std::string> notes_of(SQLite::Database& db,
                                                       std::string_view challenge_id) {
  SQLite::Statement q(db, "SELECT period_index, note FROM period_notes WHERE challenge_id = ?1");
  q.bind(1, std::string(challenge_id));
  std::unordered_map<std::int64_t, std::string> out;
  while (q.executeStep()) out.emplace(q.getColumn(0).getInt64(), q.getColumn(1).getString());
  return out;
}

// On a clash of (challenge_id, period_index), only the note and updated_at change.
void upsert_period_note(SQLite::Database& db, const PeriodNote& note) {
  SQLite::Statement q(db,
                      "INSERT INTO period_notes (challenge_id, period_index, note, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4) ON CONFLICT(challenge_id, period_index) DO UPDATE "
                      "SET note = excluded.note, updated_at = excluded.updated_at");
  q.bind(1, note.challenge_id);
  q.bind(2, note.period_index);
  q.bind(3, note.note);
  q.bind(4, note.updated_at);
  q.exec();
}

// True only when a note for that period existed and was removed.
bool delete_period_note(SQLite::Database& db, std::string_view challenge_id, std::int64_t index) {
  SQLite::Statement q(db, "DELETE FROM period_notes WHERE challenge_id = ?1 AND period_index = ?2");
  q.bind(1, std::string(challenge_id));
  q.bind(2, index);
  return q.exec() > 0;
}

}  // namespace brivel
