#include "db/database.hpp"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "db/errors.hpp"
#include "db/migrations/migrations.hpp"
#include "support/temp_dir.hpp"

namespace brivel::db {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Masks st_mode with 0777 so only the permission bits remain and the file-type bits are dropped; a
// failed stat is recorded as a test failure and the zeroed struct then yields 0.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 0777;
}

// Reads in binary mode so the before and after comparisons see the exact bytes of the file.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs SQL and returns the mapped error, or none when it succeeded.
std::optional<AppError> try_exec(SQLite::Database& db, const std::string& sql) {
  try {
    db.exec(sql);
    return std::nullopt;
  } catch (const SQLite::Exception& e) {
    // Only SQLite::Exception is caught; any other exception leaves the test body.
    return map_error(e);
  }
}

// Two missing parent levels are created, and the innermost directory is expected at 0700 and the
// file at 0600. synchronous 1 is SQLite's NORMAL level, and busy_timeout is in milliseconds.
TEST(DatabaseOpenTest, FirstOpenCreatesPrivateDirectoryAndFileAtTheLatestSchema) {
  TempDir tmp;
  fs::path path = tmp.path() / "a" / "b" / "brivel.sqlite3";
  Opened opened = open(path);
  EXPECT_EQ(mode_of(tmp.path() / "a" / "b"), 0700u);
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(opened.connection->execAndGet("PRAGMA user_version").getInt(), supported_version());
  EXPECT_EQ(opened.connection->execAndGet("PRAGMA journal_mode").getString(), "wal");
  EXPECT_EQ(opened.connection->execAndGet("PRAGMA foreign_keys").getInt(), 1);
  EXPECT_EQ(opened.connection->execAndGet("PRAGMA synchronous").getInt(), 1);
  EXPECT_EQ(opened.connection->execAndGet("PRAGMA busy_timeout").getInt(), 5000);
  // The timings are only checked to be non-negative, since a fast step can measure as zero.
  EXPECT_GE(opened.open_ms, 0.0);
  EXPECT_GE(opened.migrate_ms, 0.0);
}

TEST(DatabaseOpenTest, ExistingModesAreKept) {
  TempDir tmp;
  fs::path dir = tmp.path() / "data";
  fs::create_directory(dir);
  // The directory exists beforehand at 0755, and the file is widened to 0644 between the two
  // opens; the second open must keep both modes and still report the latest schema.
  fs::permissions(dir, fs::perms(0755), fs::perm_options::replace);
  fs::path path = dir / "brivel.sqlite3";
  open(path);
  fs::permissions(path, fs::perms(0644), fs::perm_options::replace);
  Opened again = open(path);
  EXPECT_EQ(mode_of(dir), 0755u);
  EXPECT_EQ(mode_of(path), 0644u);
  EXPECT_EQ(again.connection->execAndGet("PRAGMA user_version").getInt(), supported_version());
}

TEST(DatabaseOpenTest, NewerFileIsRefusedAndLeftUntouched) {
  TempDir tmp;
  fs::path path = tmp.path() / "brivel.sqlite3";
  {
    Opened opened = open(path);
    // The file was created by open, so it is already in WAL mode; the block closes the connection
    // before the bytes are captured.
    opened.connection->exec(fmt::format("PRAGMA user_version = {}", supported_version() + 1));
  }
  std::string before = read_all(path);
  try {
    open(path);
    FAIL() << "a newer file was opened";
  } catch (const AppError& e) {
    EXPECT_EQ(e.code(), ErrorCode::Db);
    EXPECT_EQ(e.message(),
              fmt::format("database schema version {} is newer than the supported version {}",
                          supported_version() + 1, supported_version()));
  }
  // Byte-for-byte equality shows the refused open wrote nothing to the file.
  EXPECT_EQ(read_all(path), before);
}

TEST(DatabaseOpenTest, ANewerFileIsRefusedBeforeItsJournalModeChanges) {
  TempDir tmp;
  fs::path path = tmp.path() / "brivel.sqlite3";
  {
    // A plain connection leaves the file in the default rollback journal mode 'delete', and the
    // ASSERT guards that premise. If the journal mode were switched before the version check, a
    // -wal file would appear and the read-only connection below would read 'wal'.
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        fmt::format("CREATE TABLE later (x); PRAGMA user_version = {}", supported_version() + 1));
    ASSERT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "delete");
  }
  const std::string before = read_all(path);
  EXPECT_THROW(open(path), AppError);
  // EXPECT_TRUE keeps gtest from printing both binary file contents when they differ.
  EXPECT_TRUE(read_all(path) == before) << "the file changed";
  EXPECT_FALSE(fs::exists(tmp.path() / "brivel.sqlite3-wal"));
  SQLite::Database db(path.string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "delete");
}

TEST(DatabaseOpenTest, OpeningWaitsForTheLockOfAnotherConnection) {
  TempDir tmp;
  fs::path path = tmp.path() / "brivel.sqlite3";
  // This connection holds an exclusive transaction for about 300 ms, well under the 5000 ms busy
  // timeout, so the test expects open to wait rather than fail.
  SQLite::Database other(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  other.exec("CREATE TABLE t (x)");
  other.exec("BEGIN EXCLUSIVE");
  other.exec("INSERT INTO t VALUES (1)");
  // The thread captures other by reference. A failure from open is recorded with ADD_FAILURE
  // instead of escaping, so join always runs before other and the joinable thread are destroyed.
  std::thread release([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  std::optional<Opened> opened;
  try {
    opened = open(path);
  } catch (const AppError& e) {
    ADD_FAILURE() << e.message();
  }
  release.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->connection->execAndGet("PRAGMA journal_mode").getString(), "wal");
  EXPECT_EQ(opened->connection->execAndGet("PRAGMA user_version").getInt(), supported_version());
}

TEST(DatabaseOpenTest, CorruptFileAndUncreatableDirectoryAreErrors) {
  TempDir tmp;
  fs::path corrupt = tmp.path() / "brivel.sqlite3";
  // 4096 bytes of 'x' do not form a SQLite header. The message is expected to carry SQLite's 'not
  // a database' text, and the file must stay unchanged.
  std::ofstream(corrupt) << std::string(4096, 'x');
  std::string before = read_all(corrupt);
  try {
    open(corrupt);
    FAIL() << "a corrupt file was opened";
  } catch (const AppError& e) {
    EXPECT_EQ(e.code(), ErrorCode::Db);
    EXPECT_NE(e.message().find("not a database"), std::string::npos) << e.message();
  }
  EXPECT_EQ(read_all(corrupt), before);

  // A regular file used as a parent makes creating 'sub' fail, which must surface as Io rather
  // than Db.
  fs::path blocker = tmp.path() / "file";
  std::ofstream(blocker) << "x";
  try {
    open(blocker / "sub" / "brivel.sqlite3");
    FAIL() << "a directory under a file was created";
  } catch (const AppError& e) {
    EXPECT_EQ(e.code(), ErrorCode::Io);
  }
}

// Each test opens a new file through open, so the schema is at the latest version. tmp_ is
// declared before db_, so the connection is destroyed before the directory is.
class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override { db_ = open(tmp_.path() / "brivel.sqlite3").connection; }

  // cols must begin with a comma. values lists periodicity, interval_days, start_date, created_at
  // and updated_at, then the columns named in cols, in order. For example, cols ", end_date" with
  // values "'daily', 1, '2026-11-01', ts, '2026-11-30'" fills the seven fixed columns plus
  // end_date.
  static std::string challenge(const std::string& id, const std::string& cols,
                               const std::string& values) {
    return "INSERT INTO challenges (id, name, periodicity, interval_days, start_date, created_at, "
           "updated_at" +
           cols + ") VALUES ('" + id + "', 'Leer', " + values + ")";
  }

  TempDir tmp_;
  std::unique_ptr<SQLite::Database> db_;
};

TEST_F(SchemaTest, ChecksRejectInvalidRowsAsValidationErrors) {
  const std::string ts = "'2026-11-09T08:15:00Z', '2026-11-09T08:15:00Z'";
  // A valid challenge 'ok' and task 't' come first, so the check-in rows that reference 'ok' fail
  // on their own values.
  db_->exec(challenge("ok", ", end_date", "'daily', 1, '2026-11-01', " + ts + ", '2026-11-30'"));
  db_->exec("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t', 'x', 'a', 'b')");
  // Each row breaks one rule. The cases are both or neither of end_date and total_periods, daily
  // with interval 2, custom with interval 1, an impossible date, an end before the start, zero
  // periods, a blank title, a malformed due date, a period ending before it starts, a challenge
  // that does not exist, and an unknown status.
  const std::string bad[] = {
      challenge("both", ", end_date, total_periods",
                "'daily', 1, '2026-11-01', " + ts + ", '2026-11-30', 3"),
      challenge("neither", "", "'daily', 1, '2026-11-01', " + ts),
      challenge("d2", ", total_periods", "'daily', 2, '2026-11-01', " + ts + ", 3"),
      challenge("c1", ", total_periods", "'custom', 1, '2026-11-01', " + ts + ", 3"),
      challenge("feb30", ", total_periods", "'daily', 1, '2026-02-30', " + ts + ", 3"),
      challenge("endbefore", ", end_date", "'daily', 1, '2026-11-10', " + ts + ", '2026-11-01'"),
      challenge("zero", ", total_periods", "'daily', 1, '2026-11-01', " + ts + ", 0"),
      "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t2', '   ', 'a', 'b')",
      "INSERT INTO tasks (id, title, due_date, created_at, updated_at) "
      "VALUES ('t3', 'x', '2026-13-45', 'a', 'b')",
      "INSERT INTO checkins (challenge_id, period_index, period_start, period_end, status, "
      "marked_at, marked_on) VALUES ('ok', 0, '2026-11-02', '2026-11-01', 'done', 'a', "
      "'2026-11-02')",
      "INSERT INTO checkins (challenge_id, period_index, period_start, period_end, status, "
      "marked_at, marked_on) VALUES ('ghost', 0, '2026-11-01', '2026-11-01', 'done', 'a', "
      "'2026-11-02')",
      "INSERT INTO checkins (challenge_id, period_index, period_start, period_end, status, "
      "marked_at, marked_on) VALUES ('ok', 0, '2026-11-01', '2026-11-01', 'pending', 'a', "
      "'2026-11-02')",
  };
  for (const auto& sql : bad) {
    auto err = try_exec(*db_, sql);
    // ASSERT stops at the first accepted row, since err is then empty and cannot be dereferenced.
    ASSERT_TRUE(err) << sql;
    EXPECT_EQ(err->code(), ErrorCode::Validation) << sql;
    EXPECT_FALSE(err->details());
  }
}

TEST_F(SchemaTest, UniqueViolationsAreConflictsAndIdsAreNeverReused) {
  const std::string ts = "'2026-11-09T08:15:00Z', '2026-11-09T08:15:00Z'";
  db_->exec(challenge("c", ", total_periods", "'daily', 1, '2026-11-01', " + ts + ", 10"));
  const std::string mark =
      "INSERT INTO checkins (challenge_id, period_index, period_start, period_end, status, "
      "marked_at, marked_on) VALUES ('c', 0, '2026-11-01', '2026-11-01', 'done', 'a', "
      "'2026-11-02')";
  db_->exec(mark);
  // Inserting the same check-in twice hits a unique key, and its JSON form carries only code and
  // message.
  auto dup = try_exec(*db_, mark);
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->to_json().dump(),
            R"({"code":"conflict","message":"unique constraint violation"})");
  // Reusing the primary key 'c' maps to Conflict as well.
  auto dup_pk =
      try_exec(*db_, challenge("c", ", total_periods", "'daily', 1, '2026-11-01', " + ts + ", 10"));
  ASSERT_TRUE(dup_pk);
  EXPECT_EQ(dup_pk->code(), ErrorCode::Conflict);

  // Emptying the table does not reset the id counter, so the reinserted row gets an id above the
  // old maximum.
  const auto first_id = db_->execAndGet("SELECT max(id) FROM checkins").getInt64();
  db_->exec("DELETE FROM checkins");
  db_->exec(mark);
  EXPECT_GT(db_->execAndGet("SELECT max(id) FROM checkins").getInt64(), first_id);

  // The challenge's check-ins go with it, so the foreign key cascades on delete.
  db_->exec("DELETE FROM challenges WHERE id = 'c'");
  EXPECT_EQ(db_->execAndGet("SELECT count(*) FROM checkins").getInt(), 0);
}

TEST_F(SchemaTest, IndexesExist) {
  // Only names starting with idx are listed, which leaves out SQLite's own sqlite_autoindex
  // entries; ORDER BY makes the comparison independent of creation order.
  SQLite::Statement q(*db_,
                      "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                      "'idx_%' ORDER BY name");
  std::vector<std::string> names;
  while (q.executeStep()) names.push_back(q.getColumn(0).getString());
  EXPECT_EQ(names, (std::vector<std::string>{"idx_checkins_challenge", "idx_checkins_day",
                                             "idx_checkins_period_start", "idx_pauses_challenge",
                                             "idx_tasks_completed", "idx_tasks_open"}));
}

TEST(MigrationTest, FailedMigrationLeavesVersionAndRetries) {
  TempDir tmp;
  fs::path path = tmp.path() / "brivel.sqlite3";
  {
    SQLite::Database raw(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // A table in the way makes the first migration fail part-way.
    raw.exec("CREATE TABLE tasks (x)");
  }
  EXPECT_THROW(open(path), AppError);
  {
    SQLite::Database raw(path.string(), SQLite::OPEN_READWRITE);
    // After the failure, user_version must still be 0 and no challenges table may remain, so the
    // partial work was rolled back.
    EXPECT_EQ(raw.execAndGet("PRAGMA user_version").getInt(), 0);
    EXPECT_EQ(
        raw.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'challenges'").getInt(), 0);
    raw.exec("DROP TABLE tasks");
  }
  // With the clash dropped, a fresh open migrates all the way.
  EXPECT_EQ(open(path).connection->execAndGet("PRAGMA user_version").getInt(), supported_version());
}

}  // namespace
}  // namespace brivel::db
