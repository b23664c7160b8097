// A database of the first schema, with data, brought to the current one.
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/app_error.hpp"
#include "db/database.hpp"
#include "db/migrations/migrations.hpp"
#include "support/temp_dir.hpp"

namespace brivel::db {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A file at schema version 1 with a challenge, three check-ins of which the newest was deleted
// (so the counter is above the largest id), a task and a setting.
void write_version_1(const fs::path& path) {
  SQLite::Database raw(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // One transaction holds everything, so the file gets the version 1 schema and its rows together.
  raw.exec("BEGIN");
  // Only the first migration's SQL runs, and user_version is set by hand to match it.
  raw.exec(std::string(migrations()[0].sql));
  raw.exec("PRAGMA user_version = 1");
  raw.exec(
      "INSERT INTO challenges (id, name, periodicity, interval_days, start_date, total_periods, "
      "missed_policy, created_at, updated_at) VALUES ('c', 'Leer', 'daily', 1, '2026-11-01', 30, "
      "'mark_missed', '2026-11-01T08:00:00Z', '2026-11-01T08:00:00Z')");
  // Three check-ins for 1, 2 and 3 November get period_index 0 to 2. Only i == 1 is 'missed', and
  // {1} supplies the day in every date column.
  for (int i = 0; i < 3; ++i) {
    raw.exec(fmt::format(
        "INSERT INTO checkins (challenge_id, period_index, period_start, period_end, status, "
        "marked_at, marked_on) VALUES ('c', {0}, '2026-11-0{1}', '2026-11-0{1}', '{2}', "
        "'2026-11-0{1}T20:00:00Z', '2026-11-0{1}')",
        i, i + 1, i == 1 ? "missed" : "done"));
  }
  // The ids were handed out as 1, 2 and 3. Deleting 3 leaves max(id) at 2 while the counter stays
  // at 3.
  raw.exec("DELETE FROM checkins WHERE id = 3");
  raw.exec(
      "INSERT INTO tasks (id, title, priority, created_at, updated_at) VALUES ('t', 'Comprar', "
      "'high', '2026-11-01T08:00:00Z', '2026-11-01T08:00:00Z')");
  raw.exec(
      "INSERT INTO settings (key, value, updated_at) VALUES ('theme', '\"dark\"', "
      "'2026-11-01T08:00:00Z')");
  raw.exec("COMMIT");
}

// Each value is read as text with '|' after it and a newline after each row, so (1, 'c') becomes
// "1|c|\n".
std::string rows_of(SQLite::Database& db, const std::string& sql) {
  SQLite::Statement q(db, sql);
  std::string out;
  while (q.executeStep()) {
    for (int c = 0; c < q.getColumnCount(); ++c) out += q.getColumn(c).getString() + "|";
    out += "\n";
  }
  return out;
}

TEST(MigrationV2Test, AVersion1DatabaseKeepsItsRowsIdsAndCounterAndAcceptsSkipped) {
  TempDir tmp;
  const fs::path path = tmp.path() / "brivel.sqlite3";
  write_version_1(path);
  const std::string checkins_sql =
      "SELECT id, challenge_id, period_index, period_start, period_end, status, marked_at, "
      "marked_on FROM checkins ORDER BY id";
  std::string before;
  {
    SQLite::Database raw(path.string());
    before = rows_of(raw, checkins_sql);
  }

  // The check-in rows read before open must come back identical after the migration, ids included.
  auto db = open(path).connection;
  EXPECT_EQ(db->execAndGet("PRAGMA user_version").getInt(), supported_version());
  EXPECT_EQ(rows_of(*db, checkins_sql), before);
  EXPECT_EQ(rows_of(*db, checkins_sql),
            "1|c|0|2026-11-01|2026-11-01|done|2026-11-01T20:00:00Z|2026-11-01|\n"
            "2|c|1|2026-11-02|2026-11-02|missed|2026-11-02T20:00:00Z|2026-11-02|\n");
  EXPECT_EQ(rows_of(*db, "SELECT id, name FROM challenges"), "c|Leer|\n");
  EXPECT_EQ(rows_of(*db, "SELECT id, title, priority FROM tasks"), "t|Comprar|high|\n");
  EXPECT_EQ(rows_of(*db, "SELECT key, value FROM settings"), "theme|\"dark\"|\n");
  // The checkins entry in sqlite_sequence is still 3, so the migration carried the counter over.
  EXPECT_EQ(rows_of(*db, "SELECT seq FROM sqlite_sequence WHERE name = 'checkins'"), "3|\n");

  // The deleted id is not handed out again, and the new status is admitted.
  db->exec(
      "INSERT INTO checkins (challenge_id, period_index, period_start, period_end, status, "
      "marked_at, marked_on) VALUES ('c', 2, '2026-11-03', '2026-11-03', 'skipped', "
      "'2026-11-03T20:00:00Z', '2026-11-03')");
  // Id 4 follows the kept counter of 3.
  EXPECT_EQ(db->getLastInsertRowid(), 4);
  // 'paused' is not an admitted status, so the status check still rejects unknown values after the
  // migration.
  EXPECT_THROW(db->exec("UPDATE checkins SET status = 'paused' WHERE id = 4"), SQLite::Exception);
  // The new tables are there, and deleting the challenge takes its notes and pauses along.
  db->exec(
      "INSERT INTO pauses (id, challenge_id, start_date, end_date, created_at, updated_at) "
      "VALUES ('p', 'c', '2026-11-05', NULL, 'x', 'x')");
  db->exec(
      "INSERT INTO period_notes (challenge_id, period_index, note, updated_at) VALUES ('c', 0, "
      "'bien', 'x')");
  // The delete must reach the pause, the note and both check-ins.
  db->exec("DELETE FROM challenges WHERE id = 'c'");
  EXPECT_EQ(db->execAndGet("SELECT count(*) FROM pauses").getInt(), 0);
  EXPECT_EQ(db->execAndGet("SELECT count(*) FROM period_notes").getInt(), 0);
  EXPECT_EQ(db->execAndGet("SELECT count(*) FROM checkins").getInt(), 0);
}

TEST(MigrationV2Test, AFileNewerThanThisVersionIsStillRefused) {
  TempDir tmp;
  const fs::path path = tmp.path() / "brivel.sqlite3";
  write_version_1(path);
  {
    SQLite::Database raw(path.string(), SQLite::OPEN_READWRITE);
    // The version 1 rows stay in place, and only user_version is raised past the supported one.
    raw.exec(fmt::format("PRAGMA user_version = {}", supported_version() + 1));
  }
  try {
    open(path);
    FAIL() << "a newer file was opened";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), fmt::format("database schema version {} is newer than the supported "
                                       "version {}",
                                       supported_version() + 1, supported_version()));
  }
  SQLite::Database raw(path.string());
  // Both check-ins are still present, so the refusal removed no rows.
  EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM checkins").getInt(), 2);
}

}  // namespace
}  // namespace brivel::db
