#include "db/migrations/migrations.hpp"

namespace brivel::db {

// Skipped periods, pauses and notes.
//
// `checkins` is rebuilt to admit the status 'skipped' (a CHECK cannot be altered in place). Rows
// keep their ids, and the AUTOINCREMENT counter keeps its value, so an id is never handed out
// twice.
//
// `pauses` holds date ranges over which periods count neither for nor against a challenge;
// `challenge_id` NULL is a pause of every challenge, `end_date` NULL a pause until resumed.
//
// `period_notes` holds one note per period of a challenge, apart from the marks so that a note
// can stand on a period without a mark and survives its mark being cleared.
extern const std::string_view kMigrationV2 = R"sql(
CREATE TABLE checkins_v2 (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  challenge_id TEXT NOT NULL REFERENCES challenges(id) ON DELETE CASCADE,
  period_index INTEGER NOT NULL CHECK (period_index >= 0),
  period_start TEXT NOT NULL,
  period_end   TEXT NOT NULL,
  status       TEXT NOT NULL CHECK (status IN ('done','missed','skipped')),
  marked_at    TEXT NOT NULL,
  marked_on    TEXT NOT NULL,
  UNIQUE (challenge_id, period_index),
  CHECK (period_end >= period_start),
  CHECK (date(julianday(period_start)) IS period_start),
  CHECK (date(julianday(period_end)) IS period_end),
  CHECK (date(julianday(marked_on)) IS marked_on)
);
INSERT INTO checkins_v2 (id, challenge_id, period_index, period_start, period_end, status,
                         marked_at, marked_on)
  SELECT id, challenge_id, period_index, period_start, period_end, status, marked_at, marked_on
  FROM checkins ORDER BY id;
DELETE FROM sqlite_sequence WHERE name = 'checkins_v2';
INSERT INTO sqlite_sequence (name, seq)
  SELECT 'checkins_v2', seq FROM sqlite_sequence WHERE name = 'checkins';
DROP TABLE checkins;
ALTER TABLE checkins_v2 RENAME TO checkins;
CREATE INDEX idx_checkins_challenge ON checkins (challenge_id, period_index);
CREATE INDEX idx_checkins_day ON checkins (marked_on, status);
CREATE INDEX idx_checkins_period_start ON checkins (period_start);

CREATE TABLE pauses (
  id           TEXT PRIMARY KEY NOT NULL,
  challenge_id TEXT REFERENCES challenges(id) ON DELETE CASCADE,
  start_date   TEXT NOT NULL,
  end_date     TEXT,
  created_at   TEXT NOT NULL,
  updated_at   TEXT NOT NULL,
  CHECK (end_date IS NULL OR end_date >= start_date),
  CHECK (date(julianday(start_date)) IS start_date),
  CHECK (end_date IS NULL OR date(julianday(end_date)) IS end_date)
);
CREATE INDEX idx_pauses_challenge ON pauses (challenge_id, start_date);

CREATE TABLE period_notes (
  challenge_id TEXT NOT NULL REFERENCES challenges(id) ON DELETE CASCADE,
  period_index INTEGER NOT NULL CHECK (period_index >= 0),
  note         TEXT NOT NULL CHECK (length(note) BETWEEN 1 AND 500),
  updated_at   TEXT NOT NULL,
  PRIMARY KEY (challenge_id, period_index)
) WITHOUT ROWID;
)sql";

}  // namespace brivel::db
