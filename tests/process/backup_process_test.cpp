// Backups through the built binary: an import killed in the middle of its transaction.

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "base/date.hpp"
#include "lib/clock.hpp"
#include "support/brivel_command.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel {
namespace {

using testing::brivel;
using testing::Child;
using testing::kPlainLog;
using testing::run_process;
using testing::TempDir;
namespace fs = std::filesystem;

// Every row of the data tables, the settings and the autoincrement counter, read straight from
// the file.
std::vector<std::string> stored(const fs::path& db_file) {
  // Opened read-only, so taking the snapshot does not write to the file being compared.
  SQLite::Database db(db_file.string(), SQLite::OPEN_READONLY);
  std::vector<std::string> out;
  // Each query orders by a key, so two reads of the same contents give equal vectors and `before`
  // can be compared with ==. sqlite_sequence holds SQLite's AUTOINCREMENT counters, so a counter
  // moved by the import would also show up as a difference.
  for (const char* sql :
       {"SELECT * FROM challenges ORDER BY id", "SELECT * FROM checkins ORDER BY id",
        "SELECT * FROM tasks ORDER BY id", "SELECT * FROM settings ORDER BY key",
        "SELECT * FROM sqlite_sequence ORDER BY name"}) {
    SQLite::Statement q(db, sql);
    while (q.executeStep()) {
      // Each row starts with its own query text. Rows from different tables therefore never
      // compare equal, and a failure message shows which table differs.
      std::string row = sql;
      for (int i = 0; i < q.getColumnCount(); ++i) {
        row += '|';
        // NULL is spelled out so that a NULL column and an empty string stay distinct. For
        // example, a challenge with no description gives "...|NULL|...".
        row += q.getColumn(i).isNull() ? "NULL" : q.getColumn(i).getString();
      }
      out.push_back(row);
    }
  }
  return out;
}

// A backup near the size limit whose import holds the write transaction for a long while: 5000
// challenges (1000 of them mark_missed with 50 unmarked past days each, which the import's
// rollover marks), 50000 check-ins and 20000 tasks.
std::string large_backup(Date today) {
  // The first day of every challenge is 60 days back. Check-ins cover only periods 0 to 9 (days
  // -60 to -51). Periods 10 to 59 (days -50 to -1) are the 50 unmarked past days that rollover
  // marks for the mark_missed challenges.
  const std::string start = format_date(*add_days(today, -60));
  std::string s = R"({"format":"brivel-backup","version":1,"exportedAt":"2026-11-09T08:15:00Z",)"
                  R"("appVersion":"1.0.1","data":{"challenges":[)";
  // The ids run from big-0 to big-4999. Indices below 1000 get mark_missed and the other 4000 get
  // keep_pending.
  for (int i = 0; i < 5000; ++i) {
    if (i > 0) s += ',';
    s +=
        R"({"id":"big-)" + std::to_string(i) + R"(","name":"Reto )" + std::to_string(i) +
        R"(","description":null,"periodicity":"daily","intervalDays":1,"startDate":")" + start +
        R"(","endDate":null,"totalPeriods":100000,"weeklyTarget":null,"missedPolicy":")" +
        (i < 1000 ? "mark_missed" : "keep_pending") +
        R"(","archivedAt":null,"createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z"})";
  }
  s += R"(],"checkins":[)";
  // Each challenge gets ten check-ins: i / 10 picks the challenge and i % 10 the period. For
  // example, i = 23 gives challenge big-2, period 3, on today minus 57 days, with id 24.
  for (int i = 0; i < 50000; ++i) {
    const int index = i % 10;
    const std::string day = format_date(*add_days(today, -60 + index));
    if (i > 0) s += ',';
    s += R"({"id":)" + std::to_string(i + 1) + R"(,"challengeId":"big-)" + std::to_string(i / 10) +
         R"(","periodIndex":)" + std::to_string(index) + R"(,"periodStart":")" + day +
         R"(","periodEnd":")" + day +
         R"(","status":"done","markedAt":"2026-01-01T00:00:00Z","markedOn":")" + day + R"("})";
  }
  s += R"(],"tasks":[)";
  // The task ids run from task-0 to task-19999.
  for (int i = 0; i < 20000; ++i) {
    if (i > 0) s += ',';
    s += R"({"id":"task-)" + std::to_string(i) +
         R"(","title":"Tarea","notes":null,"dueDate":null,"priority":"low","completedAt":null,)"
         R"("createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z"})";
  }
  // The three closing braces end the settings, the data object and the outer object.
  s += R"(],"settings":{"theme":"light","notificationsEnabled":false,"reminderTime":"09:00"}}})";
  return s;
}

// The value of `name=` in the log line of `message`.
std::string log_field(const std::string& text, const std::string& message,
                      const std::string& name) {
  // Only the first line carrying the message is read. If that line lacks the field, the result is
  // "(no field)" even if a later line has it.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Requiring ": " before the message and a space after it keeps a message from matching a
    // longer one that begins with it. A line that ends right after the message is skipped.
    if (line.find(": " + message + " ") == std::string::npos) continue;
    const std::size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "(no field)";
    // This skips the leading space, the name and '='. For " file=copia.json", start is at + 6. The
    // value runs to the next space; when there is none, npos - start makes substr take the rest of
    // the line.
    const std::size_t start = at + name.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
  }
  return "(no line)";
}

TEST(BackupProcessTest, ExportAndImportThroughTheCommandLine) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  auto created = run_process(
      brivel(data, {"call", "create_task",
                    R"({"input":{"id":"t1","title":"Comprar pan","priority":"high"}})"}),
      kPlainLog);
  ASSERT_EQ(created.exit_code, 0) << created.err;

  const fs::path copy = tmp.path() / "copia.json";
  // The copy is written outside the data directory, under the temporary root.
  auto exported = run_process(
      brivel(data, {"call", "export_backup", R"({"path":")" + copy.string() + R"("})"}), kPlainLog);
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  const auto size = fs::file_size(copy);
  // The stdout result reports the size read back from disk, so the reported bytes must equal the
  // file exactly. The counts reflect only the task created above.
  EXPECT_EQ(exported.out, R"({"path":")" + copy.string() + R"(","bytes":)" + std::to_string(size) +
                              R"(,"challenges":0,"checkins":0,"tasks":1})" + "\n");
  // The log gives the bare file name, and the check below makes sure no part of the temporary path
  // appears anywhere on stderr.
  EXPECT_EQ(log_field(exported.err, "backup exported", "file"), "copia.json");
  EXPECT_EQ(log_field(exported.err, "backup exported", "bytes"), std::to_string(size));
  EXPECT_EQ(log_field(exported.err, "backup exported", "tasks"), "1");
  EXPECT_EQ(exported.err.find(tmp.path().string()), std::string::npos);  // names, never paths
  // An export announces no event, whereas the import below must emit data-changed.
  EXPECT_EQ(exported.err.find("event "), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  // The backup file must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto imported = run_process(
      brivel(data, {"call", "import_backup", R"({"path":")" + copy.string() + R"("})"}), kPlainLog);
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out, "{\"challenges\":0,\"checkins\":0,\"tasks\":1}\n");
  EXPECT_TRUE(log_field(imported.err, "safety copy written", "file").starts_with("brivel-backup-"))
      << imported.err;
  EXPECT_EQ(log_field(imported.err, "backup imported", "file"), "copia.json");
  EXPECT_EQ(log_field(imported.err, "backup imported", "challenges"), "0");
  EXPECT_EQ(log_field(imported.err, "backup imported", "checkins"), "0");
  EXPECT_EQ(log_field(imported.err, "backup imported", "tasks"), "1");
  // The backup holds no challenges, so rollover has no periods to mark.
  EXPECT_EQ(log_field(imported.err, "backup imported", "periods_marked"), "0");
  EXPECT_NE(imported.err.find("event data-changed {\"scope\":\"all\"}"), std::string::npos);
  EXPECT_EQ(imported.err.find(tmp.path().string()), std::string::npos);

  // x.txt is never created here. The import must fail with status 1 and announce no event.
  auto refused = run_process(
      brivel(data,
             {"call", "import_backup", R"({"path":")" + (tmp.path() / "x.txt").string() + R"("})"}),
      kPlainLog);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err.find("event "), std::string::npos);
}

TEST(BackupProcessTest, AnImportKilledInTheMiddleLeavesTheOldDataWhole) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  // A single batch run builds a known old state: one challenge, a done check-in for its period 2,
  // one task and the dark theme.
  auto old = run_process(
      brivel(data, {"call", "--batch"}), kPlainLog,
      R"({"cmd":"create_challenge","args":{"input":{"id":"keep","name":"Leer","periodicity":"daily","intervalDays":1,"startDate":"2026-01-05","totalPeriods":30,"missedPolicy":"keep_pending"}}})"
      "\n"
      R"({"cmd":"set_period_status","args":{"input":{"challengeId":"keep","periodIndex":2,"status":"done"}}})"
      "\n"
      R"({"cmd":"create_task","args":{"input":{"id":"t1","title":"Comprar pan","priority":"high"}}})"
      "\n"
      R"({"cmd":"set_theme","args":{"theme":"dark"}})"
      "\n");
  ASSERT_EQ(old.exit_code, 0) << old.err;
  // A batch run exits 0 even when a line fails, so its answers are searched for "error".
  ASSERT_EQ(old.out.find("error"), std::string::npos) << old.out;
  const fs::path db_file = data / "brivel.sqlite3";
  const std::vector<std::string> before = stored(db_file);
  ASSERT_EQ(before.size(), 5u);  // the challenge, its check-in, the task, the theme, the counter

  const fs::path file = tmp.path() / "grande.json";
  // The backup is built relative to today, so its check-in days and unmarked days are in the past
  // whenever the test runs.
  const std::string text = large_backup(SystemClock().today());
  // large_backup's own comment places the text near the size limit. It must still stay under this
  // byte count.
  ASSERT_LT(text.size(), 20971520u);
  // Binary mode writes the bytes unchanged.
  std::ofstream(file, std::ios::binary) << text;

  // Child keeps the process running so that it can be killed mid-import, whereas run_process waits
  // for it to finish.
  Child child(brivel(data, {"call", "import_backup", R"({"path":")" + file.string() + R"("})"}),
              kPlainLog);
  // The safety copy is written once the write transaction has begun; the replacement follows.
  ASSERT_TRUE(child.wait_for_error_output("safety copy written", std::chrono::seconds(60)))
      << child.err();
  // SIGKILL cannot be caught, so the process gets no chance to roll back or tidy up. Any recovery
  // has to come from the database file alone.
  child.signal(SIGKILL);
  auto killed = child.finish();
  // A process ended by a signal is reported with exit code -1.
  EXPECT_EQ(killed.exit_code, -1);
  EXPECT_EQ(killed.out, "");  // no result: the import never finished
  EXPECT_EQ(killed.err.find("backup imported"), std::string::npos);

  // The next open recovers the old data, whole.
  auto reopened =
      run_process(brivel(data, {"call", "list_tasks", R"({"filter":"all"})"}), kPlainLog);
  ASSERT_EQ(reopened.exit_code, 0) << reopened.err;
  EXPECT_NE(reopened.out.find("\"t1\""), std::string::npos);
  // Every row, setting and counter matches the pre-import snapshot. Nothing from the big backup
  // survived, and nothing of the old data was lost.
  EXPECT_EQ(stored(db_file), before);
  SQLite::Database db(db_file.string(), SQLite::OPEN_READONLY);
  // SQLite's integrity_check returns the single row "ok" when the file is consistent.
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

}  // namespace
}  // namespace brivel
