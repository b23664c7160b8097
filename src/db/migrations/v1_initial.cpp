#include "db/migrations/migrations.hpp"

namespace brivel::db {

// The initial schema. Date columns hold canonical YYYY-MM-DD text. A date is checked by a round
// trip through julianday(): this engine's date() passes "2026-02-30" through unchanged, while the
// round trip turns it into March and so refuses it, as it refuses "2026-13-45" and any text after
// the date. Timestamp columns hold RFC 3339 UTC text.
extern const std::string_view kMigrationV1 = R"sql(
CREATE TABLE challenges (
  id            TEXT PRIMARY KEY NOT NULL,
  name          TEXT NOT NULL CHECK (length(trim(name)) BETWEEN 1 AND 120),
  description   TEXT,
  periodicity   TEXT NOT NULL CHECK (periodicity IN ('daily','weekly','custom')),
  interval_days INTEGER NOT NULL DEFAULT 1 CHECK (interval_days BETWEEN 1 AND 365),
  start_date    TEXT NOT NULL,
  end_date      TEXT,
  total_periods INTEGER CHECK (total_periods IS NULL OR total_periods >= 1),
  weekly_target INTEGER CHECK (weekly_target IS NULL OR weekly_target BETWEEN 1 AND 7),
  missed_policy TEXT NOT NULL DEFAULT 'keep_pending'
                CHECK (missed_policy IN ('mark_missed','keep_pending')),
  archived_at   TEXT,
  created_at    TEXT NOT NULL,
  updated_at    TEXT NOT NULL,
  CHECK (end_date IS NULL OR end_date >= start_date),
  CHECK ((end_date IS NULL) <> (total_periods IS NULL)),
  CHECK (date(julianday(start_date)) IS start_date),
  CHECK (end_date IS NULL OR date(julianday(end_date)) IS end_date),
  CHECK ((periodicity = 'custom' AND interval_days > 1)
         OR (periodicity <> 'custom' AND interval_days = 1))
);

CREATE TABLE checkins (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  challenge_id TEXT NOT NULL REFERENCES challenges(id) ON DELETE CASCADE,
  period_index INTEGER NOT NULL CHECK (period_index >= 0),
  period_start TEXT NOT NULL,
  period_end   TEXT NOT NULL,
  status       TEXT NOT NULL CHECK (status IN ('done','missed')),
  marked_at    TEXT NOT NULL,
  marked_on    TEXT NOT NULL,
  UNIQUE (challenge_id, period_index),
  CHECK (period_end >= period_start),
  CHECK (date(julianday(period_start)) IS period_start),
  CHECK (date(julianday(period_end)) IS period_end),
  CHECK (date(julianday(marked_on)) IS marked_on)
);
CREATE INDEX idx_checkins_challenge ON checkins (challenge_id, period_index);
CREATE INDEX idx_checkins_day ON checkins (marked_on, status);
CREATE INDEX idx_checkins_period_start ON checkins (period_start);

CREATE TABLE tasks (
  id           TEXT PRIMARY KEY NOT NULL,
  title        TEXT NOT NULL CHECK (length(trim(title)) BETWEEN 1 AND 200),
  notes        TEXT,
  due_date     TEXT,
  priority     TEXT NOT NULL DEFAULT 'medium' CHECK (priority IN ('high','medium','low')),
  completed_at TEXT,
  created_at   TEXT NOT NULL,
  updated_at   TEXT NOT NULL,
  CHECK (due_date IS NULL OR date(julianday(due_date)) IS due_date)
);
CREATE INDEX idx_tasks_open ON tasks (completed_at, due_date);
CREATE INDEX idx_tasks_completed ON tasks (completed_at);

CREATE TABLE settings (
  key        TEXT PRIMARY KEY NOT NULL,
  value      TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
)sql";

}  // namespace brivel::db
