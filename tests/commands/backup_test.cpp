/*
 * Exercises the backup commands through a fake application `f` with a settable clock.
 * export_backup writes the challenges, check-ins, tasks and three settings to a .json file through
 * a temporary file that is renamed over the target. import_backup validates the whole file first,
 * then writes a safety copy into the data folder's backups directory, replaces the rows and emits
 * one data-changed event. inspect_backup reports a file's contents, or the import's own error,
 * without writing anything. The fixture reads raw SQLite rows, so a test can compare the whole
 * database before and after a command.
 */
#include "commands/backup.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "logic/backup_rules.hpp"
#include "support/backup_sample.hpp"
#include "support/captured_output.hpp"
#include "support/challenge_test.hpp"
#include "support/fake_app.hpp"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using testing::CommandFixture;
using testing::RecordedEvent;
using testing::sample_backup;
using testing::TempDir;

// The only event a successful import emits; tests compare f.app.events() against a list holding
// just this one.
const RecordedEvent kAllChanged{"data-changed", Json::parse(R"({"scope":"all"})")};

std::string read_text(const fs::path& path) {
  // Binary mode, so the comparison is byte for byte, including the trailing newline of an export.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text(const fs::path& path, const std::string& text) {
  // Opening the stream truncates any existing file before writing.
  std::ofstream(path, std::ios::binary) << text;
}

unsigned mode_of(const fs::path& path) {
  // st starts zeroed, so a failed stat records a test failure and yields mode 0 instead of
  // garbage.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Keeps only the permission bits, so the result compares directly with 0600 or 0700.
  return st.st_mode & 0777;
}

// Names in `dir` that start with `prefix`.
std::vector<std::string> entries(const fs::path& dir, const std::string& prefix = "") {
  std::vector<std::string> out;
  // The error_code overload makes a missing directory give an empty list instead of throwing,
  // which the backups-folder checks rely on.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (name.starts_with(prefix)) out.push_back(name);
  }
  // Sorted, so expectations do not depend on the order the file system lists entries in.
  std::sort(out.begin(), out.end());
  return out;
}

class BackupTest : public testing::ChallengeTest {
 protected:
  // Exports and imports use a separate temporary folder, apart from the application's data folder
  // `f.dir`, so the backups directory holds only safety copies.
  std::string file(const std::string& name) const { return (files.path() / name).string(); }

  Json export_to(const std::string& path) { return f.ok("export_backup", {{"path", path}}); }
  Json import_from(const std::string& path) { return f.ok("import_backup", {{"path", path}}); }

  void challenge(const std::string& id, const std::string& periodicity, int interval,
                 const std::string& start, Json lifetime, const std::string& policy,
                 const std::string& created_at) {
    // The clock is set first so the challenge records created_at as this instant; export order
    // depends on these times.
    f.clock.set_now_utc(created_at);
    Json in = {{"name", "Reto " + id}, {"intervalDays", interval}, {"missedPolicy", policy}};
    // Entries in lifetime are merged last and override the defaults above.
    in.update(lifetime);
    ChallengeTest::challenge(id, periodicity, start, in);
  }

  void task(const std::string& id, Json extra) {
    Json in = {{"id", id}, {"title", "Tarea " + id}, {"priority", "medium"}};
    // extra is merged last, so it can replace the default priority.
    in.update(extra);
    f.ok("create_task", {{"input", in}});
  }

  // A varied data set: archived and active challenges of every kind, done and missed marks,
  // open and completed tasks, and changed preferences. The day's rollover has run.
  void populate() {
    // b-weekly is created earliest, while a-daily and c-custom share one creation instant, which
    // makes the export's tie-break by id visible.
    challenge("b-weekly", "weekly", 1, "2026-10-05",
              {{"endDate", "2026-12-27"}, {"weeklyTarget", 3}}, "mark_missed",
              "2026-10-05T07:00:00Z");
    challenge("a-daily", "daily", 1, "2026-11-01", {{"totalPeriods", 30}, {"description", "x"}},
              "keep_pending", "2026-11-01T07:00:00Z");
    challenge("c-custom", "custom", 3, "2026-09-01", {{"totalPeriods", 10}}, "keep_pending",
              "2026-11-01T07:00:00Z");
    f.clock.set(Date::ymd(2026, 11, 9));
    mark("a-daily", 0, "done");
    mark("a-daily", 3, "missed");
    mark("b-weekly", 1, "done");
    mark("c-custom", 2, "done");
    // Archiving stamps archivedAt with the current clock time, which the export test later reads
    // back.
    f.ok("set_challenge_archived", {{"id", "c-custom"}, {"archived", true}});
    // Runs the day's rollover: the mark_missed weekly challenge gets missed marks for its past
    // unmarked periods, while the keep_pending ones get none.
    f.ok("today_snapshot");
    task("t-late", {{"dueDate", "2026-11-01"}, {"priority", "low"}});
    task("t-none", {{"notes", "sin fecha"}});
    task("t-done", {{"dueDate", "2026-11-20"}, {"priority", "high"}});
    f.ok("set_task_completed", {{"id", "t-done"}, {"completed", true}});
    f.ok("update_settings",
         {{"patch",
           {{"theme", "dark"}, {"reminderTime", "21:30"}, {"notificationsEnabled", true}}}});
    // Cleared so each test sees only the events of the commands it runs itself.
    f.app.clear_events();
  }

  // Every stored row, as text, table by table.
  std::vector<std::string> rows(const std::string& sql) {
    // Runs on the application's own connection through db.with. Each column becomes "type:text|",
    // using SQLite's type code (1 integer, 3 text) or NULL, so equal strings mean the same type
    // and value.
    return f.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db, sql);
      std::vector<std::string> out;
      while (q.executeStep()) {
        std::string row;
        for (int i = 0; i < q.getColumnCount(); ++i) {
          SQLite::Column c = q.getColumn(i);
          row +=
              c.isNull() ? std::string("NULL") : std::to_string(c.getType()) + ":" + c.getString();
          row += '|';
        }
        out.push_back(row);
      }
      return out;
    });
  }

  std::vector<std::string> data_rows() {
    std::vector<std::string> out;
    // Only the three data tables, each ordered by id, so two snapshots compare row for row.
    for (const char* table : {"challenges", "checkins", "tasks"}) {
      for (auto& r : rows(std::string("SELECT * FROM ") + table + " ORDER BY id")) {
        out.push_back(std::string(table) + ": " + r);
      }
    }
    return out;
  }

  // The whole database as it is stored: every table, the settings with their write times and
  // the autoincrement counter.
  std::vector<std::string> everything() {
    // Adds the settings with their updated_at, the autoincrement counters and the schema, so any
    // write at all shows up as a difference.
    std::vector<std::string> out = data_rows();
    for (auto& r : rows("SELECT * FROM settings ORDER BY key")) out.push_back("settings: " + r);
    for (auto& r : rows("SELECT * FROM sqlite_sequence ORDER BY name")) out.push_back("seq: " + r);
    for (auto& r : schema()) out.push_back("schema: " + r);
    return out;
  }

  // Tables and indexes with the statements that made them: an import sets indexes aside while
  // it replaces the rows, and must leave them as they were.
  std::vector<std::string> schema() {
    // Ordered by type and name, so the order in which an import recreates indexes does not matter,
    // only their statements.
    return rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
  }

  void sql(const std::string& statement) {
    // Runs raw SQL on the application's connection, bypassing the commands' checks, to build
    // states no command would produce.
    f.state->db.with([&](SQLite::Database& db) { db.exec(statement); });
  }

  // The folder of safety copies, inside the application's data folder.
  fs::path backups() const { return f.dir.path() / "backups"; }

  TempDir files;
};

// ---------------------------------------------------------------------------------------------
// Export.

TEST_F(BackupTest, AnEmptyDatabaseExportsEmptyArraysAndDefaultSettings) {
  // The expected file is the exact text: two-space indentation, a trailing newline, and keys in
  // the order format, version, exportedAt, appVersion, data.
  const std::string path = file("brivel-backup-2026-11-09.json");
  Json summary = export_to(path);
  Json expected = Json::parse(R"({"format":"brivel-backup","version":1,
      "exportedAt":"2026-11-09T08:15:00Z","appVersion":"1.0.1",
      "data":{"challenges":[],"checkins":[],"tasks":[],
              "settings":{"theme":"system","notificationsEnabled":false,"reminderTime":"08:00"}}})");
  const std::string text = expected.dump(2) + "\n";
  EXPECT_EQ(read_text(path), text);
  // bytes is the length of the whole written text, trailing newline included.
  EXPECT_EQ(summary.dump(), Json({{"path", path},
                                  {"bytes", text.size()},
                                  {"challenges", 0},
                                  {"checkins", 0},
                                  {"tasks", 0}})
                                .dump());
  // An export emits no events.
  EXPECT_TRUE(f.app.events().empty());
}

TEST_F(BackupTest, ExportWritesEveryRecordInFileOrderWithThePrettyLayout) {
  populate();
  // The uppercase extension is accepted, so the .json check ignores case.
  const std::string path = file("copia.JSON");
  Json summary = export_to(path);
  const std::string text = read_text(path);
  Json j = Json::parse(text);
  // Re-parsing and re-dumping reproduces the file exactly, which pins the pretty layout for real
  // data too.
  EXPECT_EQ(text, j.dump(2) + "\n");
  EXPECT_EQ(summary["bytes"], fs::file_size(path));
  EXPECT_EQ(summary["path"], path);
  // The written file is readable by its owner only.
  EXPECT_EQ(mode_of(path), 0600u);

  std::vector<std::string> challenge_order;
  for (const Json& c : j["data"]["challenges"]) challenge_order.push_back(c["id"]);
  // Newest created first, ties by id; archived ones included.
  EXPECT_EQ(challenge_order, (std::vector<std::string>{"a-daily", "c-custom", "b-weekly"}));
  EXPECT_EQ(j["data"]["challenges"][1]["archivedAt"], "2026-11-09T08:15:00Z");

  std::vector<std::string> checkin_order;
  for (const Json& c : j["data"]["checkins"]) {
    checkin_order.push_back(c["challengeId"].get<std::string>() + "#" +
                            std::to_string(c["periodIndex"].get<int>()) + ":" +
                            c["status"].get<std::string>());
  }
  // Ordered by challenge id, then period index, not by row id: b-weekly#1 was marked before the
  // rollover added #0, #2, #3 and #4, yet it sits between them.
  EXPECT_EQ(checkin_order,
            (std::vector<std::string>{"a-daily#0:done", "a-daily#3:missed", "b-weekly#0:missed",
                                      "b-weekly#1:done", "b-weekly#2:missed", "b-weekly#3:missed",
                                      "b-weekly#4:missed", "c-custom#2:done"}));
  std::vector<std::string> task_order;
  for (const Json& t : j["data"]["tasks"]) task_order.push_back(t["id"]);
  // The tasks come out as created, not sorted by id or by due date.
  EXPECT_EQ(task_order, (std::vector<std::string>{"t-late", "t-none", "t-done"}));
  EXPECT_EQ(j["data"]["settings"].dump(),
            R"({"theme":"dark","notificationsEnabled":true,"reminderTime":"21:30"})");
  EXPECT_EQ(summary["challenges"], 3);
  EXPECT_EQ(summary["checkins"], 8);
  EXPECT_EQ(summary["tasks"], 3);

  // Each record is the stored row, key for key.
  Json stored = f.ok("get_challenge", {{"id", "a-daily"}});
  EXPECT_EQ(j["data"]["challenges"][0], stored);
  Json task_json = f.ok("get_task", {{"id", "t-done"}});
  EXPECT_EQ(j["data"]["tasks"][2], task_json);
}

TEST_F(BackupTest, ExportReplacesAnExistingFileAndKeepsOwnerOnlyMode) {
  const std::string path = file("copia.json");
  // The old file is readable by group and others; after the export it must be 0600, which shows
  // that a new file replaced it.
  write_text(path, "old");
  ::chmod(path.c_str(), 0644);
  export_to(path);
  EXPECT_TRUE(read_text(path).starts_with("{\n  \"format\": \"brivel-backup\""));
  EXPECT_EQ(mode_of(path), 0600u);
  // No temporary file whose name starts with ".brivel-backup-" is left in the target folder.
  EXPECT_TRUE(entries(files.path(), ".brivel-backup-").empty());
}

TEST_F(BackupTest, ExportToARelativePathWritesInTheWorkingDirectory) {
  const fs::path before = fs::current_path();
  // The working directory is restored before any assertion, so a failing check does not leave the
  // process in the temporary folder.
  fs::current_path(files.path());
  Json summary = f.call("export_backup", {{"path", "relativa.json"}}).value;
  fs::current_path(before);
  // The summary echoes the path as given, not resolved to an absolute path.
  EXPECT_EQ(summary["path"], "relativa.json");
  EXPECT_TRUE(fs::exists(files.path() / "relativa.json"));
}

TEST_F(BackupTest, ExportRefusesOtherExtensionsBeforeWriting) {
  // A trailing .bak and a bare ".json" with no name are refused as well as other extensions, and
  // nothing is created in the folder.
  for (const std::string name : {"copia.txt", "copia", "copia.json.bak", ".json"}) {
    Json e = f.error("export_backup", {{"path", file(name)}});
    EXPECT_EQ(
        e.dump(),
        R"({"code":"validation","message":"La copia de seguridad debe ser un archivo .json )"
        R"((por ejemplo, brivel-backup-2026-11-09.brivel.json).","details":{"field":"path"}})")
        << name;
  }
  EXPECT_TRUE(entries(files.path()).empty());
}

TEST_F(BackupTest, ExportRefusesMoreRecordsThanTheLimitsWithoutWriting) {
  // Inserts 5001 challenges directly with a recursive CTE, one above the limit the message names;
  // the export refuses before creating any file.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5001) "
      "INSERT INTO challenges (id, name, periodicity, interval_days, start_date, total_periods, "
      "missed_policy, created_at, updated_at) SELECT 'c' || i, 'Reto', 'daily', 1, '2026-11-01', "
      "10, 'keep_pending', '2026-11-01T00:00:00Z', '2026-11-01T00:00:00Z' FROM n");
  Json e = f.error("export_backup", {{"path", file("copia.json")}});
  EXPECT_EQ(e.dump(),
            R"({"code":"validation","message":"La copia contiene 5001 retos y el máximo admitido )"
            R"(es 5000.","details":{"field":"data.challenges"}})");
  EXPECT_TRUE(entries(files.path()).empty());
}

// Sets a limit on the size of files this process writes, for the scope of one test.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored first, so a write past the limit fails with "File too large" instead of the
  // signal ending the test process.
  explicit FileSizeLimit(rlim_t bytes) {
    previous_signal_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Restores the limit and then the signal disposition, the reverse of the order in which they
  // were set.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previous_signal_);
  }

 private:
  rlimit previous_{};
  sighandler_t previous_signal_;
};

TEST_F(BackupTest, AFailedExportLeavesThePreviousFileAndNoTemporaryFile) {
  challenge("big", "daily", 1, "2026-11-01", {{"totalPeriods", 10}}, "keep_pending",
            "2026-11-01T00:00:00Z");
  struct Case {
    std::string name;
    std::function<void(const fs::path& target)> arrange;
    std::function<Json(const std::string& target)> run;
    std::string code;
    std::string message;
  };
  // The export is expected to fail; f.error returns the error JSON.
  auto plain = [this](const std::string& target) {
    return f.error("export_backup", {{"path", target}});
  };
  const Case cases[] = {
      {"the disk refuses the writes", [](const fs::path&) {},
       [&](const std::string& target) {
         // The limit exists only for this call and is lifted when the lambda returns.
         FileSizeLimit limit(64 * 1024);
         return plain(target);
       },
       "io", "No se pudo escribir la copia de seguridad: File too large."},
      {"the finished file is over the size limit",
       [this](const fs::path&) {
         // arrange runs after the shared 200000-character description, so this longer one replaces
         // it and the finished file exceeds the size an import accepts.
         sql("UPDATE challenges SET description = printf('%.*c', 135266304, 'd')");
       },
       plain, "validation",
       "La copia generada ocupa 129.0 MB y supera el máximo de 128 MB que esta app puede volver a "
       "importar. Elimina retos o tareas antiguos antes de exportar."},
      {"a stored text is not UTF-8",
       [this](const fs::path&) { sql("UPDATE challenges SET name = CAST(X'4C65FF72' AS TEXT)"); },
       plain, "io",
       "No se pudo escribir la copia de seguridad: invalid UTF-8 byte at index 2: 0xFF."},
  };
  for (const Case& c : cases) {
    // The description makes every case's file larger than the 64 KiB write limit of the first
    // case.
    sql("UPDATE challenges SET description = printf('%.*c', 200000, 'd')");
    const fs::path target = files.path() / "copia.json";
    // The target already holds a file, so each case checks that a failure leaves it untouched.
    write_text(target, "previous backup");
    c.arrange(target);
    Json e = c.run(target.string());
    EXPECT_EQ(e["code"], c.code) << c.name;
    EXPECT_EQ(e["message"], c.message) << c.name;
    EXPECT_EQ(read_text(target), "previous backup") << c.name;
    // Only the target remains, so the temporary file is removed on every failure path.
    EXPECT_EQ(entries(files.path()), std::vector<std::string>{"copia.json"}) << c.name;
  }
}

TEST_F(BackupTest, ExportFailuresOfTheFileSystemNameThePlace) {
  // The target is a directory: the rename fails and the directory is left as it was.
  const fs::path dir_target = files.path() / "carpeta.json";
  // The directory is not empty, so the rename over it fails and its contents must stay as they
  // were.
  fs::create_directories(dir_target / "dentro");
  Json renamed = f.error("export_backup", {{"path", dir_target.string()}});
  EXPECT_EQ(renamed["code"], "io");
  EXPECT_EQ(renamed["message"],
            "No se pudo guardar la copia en '" + dir_target.string() + "': Is a directory.");
  EXPECT_EQ(entries(dir_target), std::vector<std::string>{"dentro"});
  EXPECT_EQ(entries(files.path()), std::vector<std::string>{"carpeta.json"});

  const fs::path missing = files.path() / "no-existe";
  // The parent folder does not exist, so creating the temporary file fails; the message names that
  // folder and the error carries no details.
  Json created = f.error("export_backup", {{"path", (missing / "copia.json").string()}});
  EXPECT_EQ(created.dump(),
            Json({{"code", "io"},
                  {"message", "No se pudo crear el archivo temporal de la copia en '" +
                                  missing.string() + "': No such file or directory."}})
                .dump());
}

// The export runs while the test holds the application's connection inside db.with with an
// uncommitted delete. It still sees the 3 committed tasks, so it reads through a connection of its
// own and does not wait for that lock.
TEST_F(BackupTest, ExportReadsItsOwnSnapshotWithoutTheApplicationLock) {
  populate();
  const std::string path = file("copia.json");
  // The application's connection holds its lock and an uncommitted write while the export runs.
  Json summary = f.state->db.with([&](SQLite::Database& db) {
    SQLite::Transaction tx(db);
    db.exec("DELETE FROM tasks");
    return f.call("export_backup", {{"path", path}}).value;
  });
  EXPECT_EQ(summary["tasks"], 3);
  EXPECT_EQ(Json::parse(read_text(path))["data"]["tasks"].size(), 3u);
  EXPECT_EQ(rows("SELECT id FROM tasks").size(), 3u);
}

TEST_F(BackupTest, TwoExportsAtTheSameTimeEachWriteAWholeFile) {
  populate();
  const std::string path = file("copia.json");
  std::vector<CallOutcome> outcomes(2, CallOutcome::plain_text(""));
  // Two exports race to the same path. Both must succeed, the final file must parse whole, and no
  // temporary file may be left behind.
  std::thread second([&] { outcomes[1] = f.call("export_backup", {{"path", path}}); });
  outcomes[0] = f.call("export_backup", {{"path", path}});
  second.join();
  for (const CallOutcome& o : outcomes) {
    EXPECT_EQ(o.kind, CallOutcome::Kind::Ok) << o.value << o.plain;
  }
  EXPECT_EQ(Json::parse(read_text(path))["data"]["checkins"].size(), 8u);
  EXPECT_EQ(entries(files.path()), std::vector<std::string>{"copia.json"});
}

// ---------------------------------------------------------------------------------------------
// Import.

TEST_F(BackupTest, ExportThenImportRestoresTheSameRecordsAndIds) {
  // Everything is changed after the export, so a passing comparison proves the import replaced the
  // rows, ids and autoincrement counter rather than merging them.
  populate();
  const std::vector<std::string> before = data_rows();
  const std::vector<std::string> sequence = rows("SELECT * FROM sqlite_sequence");
  const std::vector<std::string> tables_and_indexes = schema();
  const std::string path = file("copia.json");
  Json exported = export_to(path);

  // Change everything after the export.
  f.ok("delete_challenge", {{"id", "a-daily"}});
  f.ok("delete_task", {{"id", "t-none"}});
  task("t-new", Json::object());
  challenge("z-new", "daily", 1, "2026-11-09", {{"totalPeriods", 5}}, "keep_pending",
            "2026-11-09T09:00:00Z");
  mark("z-new", 0, "done");
  f.ok("update_settings", {{"patch", {{"theme", "light"}, {"reminderTime", "06:00"}}}});
  f.app.clear_events();

  f.clock.set_now_utc("2026-11-09T10:00:00Z");
  Json summary = import_from(path);
  EXPECT_EQ(summary.dump(), R"({"challenges":3,"checkins":8,"tasks":3})");
  EXPECT_EQ(data_rows(), before);
  EXPECT_EQ(rows("SELECT * FROM sqlite_sequence"), sequence);
  EXPECT_EQ(schema(), tables_and_indexes);
  // Exactly one event is emitted, whatever the import replaced.
  EXPECT_EQ(f.app.events(), std::vector{kAllChanged});

  Json settings = f.ok("get_settings");
  EXPECT_EQ(settings["theme"], "dark");
  EXPECT_EQ(settings["reminderTime"], "21:30");
  EXPECT_EQ(settings["notificationsEnabled"], false);  // an import always turns them off
  // The import records today as the last rollover, and each of these settings gets the import's
  // time as updated_at.
  EXPECT_EQ(settings["lastRolloverOn"], "2026-11-09");
  EXPECT_EQ(rows("SELECT key, updated_at FROM settings WHERE key IN ('theme', "
                 "'notifications_enabled', 'reminder_time', 'last_rollover_on') ORDER BY key"),
            (std::vector<std::string>{"3:last_rollover_on|3:2026-11-09T10:00:00Z|",
                                      "3:notifications_enabled|3:2026-11-09T10:00:00Z|",
                                      "3:reminder_time|3:2026-11-09T10:00:00Z|",
                                      "3:theme|3:2026-11-09T10:00:00Z|"}));

  // Exporting again gives the same data.
  Json again = Json::parse(read_text(file("copia.json")));
  export_to(file("otra.json"));
  Json second = Json::parse(read_text(file("otra.json")));
  // The import forces notifications off, so the source file is adjusted to match before the data
  // is compared.
  again["data"]["settings"]["notificationsEnabled"] = false;
  EXPECT_EQ(second["data"], again["data"]);
}

TEST_F(BackupTest, ImportStoresTheFileExactlyAndLeavesOtherSettingsAlone) {
  // Settings the backup does not carry, marked with updated_at 'x' so any rewrite would show.
  sql("INSERT INTO settings VALUES ('last_notified_on', '\"2026-11-09\"', 'x'), "
      "('updates_auto_check', 'false', 'x'), ('schema_hint', '3', 'x'), "
      "('last_update_check_on', '\"2026-11-08\"', 'x')");
  Json j = sample_backup();
  j["data"]["challenges"][0]["name"] = "  Leer  ";
  // Surrounding spaces and a timestamp in another layout must be stored exactly as written, not
  // trimmed or normalised.
  j["data"]["challenges"][0]["createdAt"] = "2026-11-09 08:00:00+01:00";
  write_text(file("copia.json"), j.dump(2));
  import_from(file("copia.json"));
  EXPECT_EQ(rows("SELECT name, created_at FROM challenges WHERE id = 'c-read'"),
            std::vector<std::string>{"3:  Leer  |3:2026-11-09 08:00:00+01:00|"});
  EXPECT_EQ(f.ok("get_challenge", {{"id", "c-run"}}), j["data"]["challenges"][1]);
  EXPECT_EQ(f.ok("get_task", {{"id", "t-call"}}), j["data"]["tasks"][1]);
  EXPECT_EQ(
      rows("SELECT key, value, updated_at FROM settings WHERE updated_at = 'x' ORDER BY key"),
      (std::vector<std::string>{"3:last_notified_on|3:\"2026-11-09\"|3:x|",
                                "3:last_update_check_on|3:\"2026-11-08\"|3:x|",
                                "3:schema_hint|3:3|3:x|", "3:updates_auto_check|3:false|3:x|"}));
}

TEST_F(BackupTest, CheckinIdsContinueAboveTheImportedOnes) {
  challenge("old", "daily", 1, "2026-11-01", {{"totalPeriods", 30}}, "keep_pending",
            "2026-11-01T00:00:00Z");
  for (int i = 0; i < 5; ++i) mark("old", i, "done");
  // The counter is raised by hand to 500. After the import the next id is 121, the highest
  // imported id 120 plus one, so the import sets the counter from the file.
  sql("UPDATE sqlite_sequence SET seq = 500 WHERE name = 'checkins'");

  write_text(file("copia.json"), sample_backup().dump());  // highest check-in id 120
  import_from(file("copia.json"));
  Json next =
      f.ok("set_period_status",
           {{"input", {{"challengeId", "c-read"}, {"periodIndex", 4}, {"status", "done"}}}});
  EXPECT_EQ(next["id"], 121);

  Json none = sample_backup();
  none["data"]["checkins"] = Json::array();
  write_text(file("sin-marcas.json"), none.dump());
  import_from(file("sin-marcas.json"));
  // With no check-ins in the file the counter row is removed, and numbering restarts at 1.
  EXPECT_TRUE(rows("SELECT * FROM sqlite_sequence WHERE name = 'checkins'").empty());
  next = f.ok("set_period_status",
              {{"input", {{"challengeId", "c-read"}, {"periodIndex", 4}, {"status", "done"}}}});
  EXPECT_EQ(next["id"], 1);
}

TEST_F(BackupTest, ImportMarksThePastPeriodsOfMarkMissedChallenges) {
  Json j = sample_backup();
  // The sample's first challenge is daily from 2026-11-01. On 2026-11-09 today is period 8, so
  // periods 1 to 7 get missed marks, 7 rows with ids above 120.
  j["data"]["challenges"][0]["missedPolicy"] = "mark_missed";  // daily from 2026-11-01
  write_text(file("copia.json"), j.dump());
  f.clock.set_now_utc("2026-11-09T11:00:00Z");
  import_from(file("copia.json"));
  // Periods 1 to 7 had no mark; period 0 was done; today's period 8 stays open.
  EXPECT_EQ(rows("SELECT period_index, status, marked_on, marked_at FROM checkins WHERE "
                 "challenge_id = 'c-read' AND id > 120 ORDER BY id")
                .size(),
            7u);
  EXPECT_EQ(rows("SELECT id FROM checkins WHERE challenge_id = 'c-read' AND period_index = 8"),
            std::vector<std::string>{});
  // The rollover's marks carry the clock's date and time at the moment of the import.
  EXPECT_EQ(rows("SELECT DISTINCT marked_on, marked_at FROM checkins WHERE id > 120"),
            std::vector<std::string>{"3:2026-11-09|3:2026-11-09T11:00:00Z|"});
}

TEST_F(BackupTest, ImportChecksTheFileBeforeTouchingAnything) {
  const fs::path dir_json = files.path() / "carpeta.json";
  fs::create_directories(dir_json);
  Json duplicate = sample_backup();
  // The second check-in now repeats challenge c-read and period 0, which the first check-in
  // already holds.
  duplicate["data"]["checkins"][1]["challengeId"] = "c-read";
  duplicate["data"]["checkins"][1]["periodIndex"] = 0;
  write_text(file("duplicada.json"), duplicate.dump());
  Json no_checkins = sample_backup();
  no_checkins["data"].erase("checkins");
  write_text(file("incompleta.json"), no_checkins.dump());
  write_text(file("copia.txt"), sample_backup().dump());

  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {file("copia.txt"),
       R"({"code":"validation","message":"La copia de seguridad debe ser un archivo .json )"
       R"((por ejemplo, brivel-backup-2026-11-09.brivel.json).","details":{"field":"path"}})"},
      {file("falta.json"), Json({{"code", "io"},
                                 {"message", "No se pudo leer la copia '" + file("falta.json") +
                                                 "': No such file or directory."}})
                               .dump()},
      {dir_json.string(),
       R"({"code":"validation","message":"La ruta indicada no es un archivo de copia de seguridad."})"},
      {file("incompleta.json"),
       R"({"code":"validation","message":"El archivo de copia no contiene JSON válido o no tiene )"
       R"(la estructura esperada.","details":{"cause":"missing field `checkins` at data"}})"},
      {file("duplicada.json"),
       R"({"code":"validation","message":"La copia contiene dos marcas para el periodo 0 del reto )"
       R"('c-read'.","details":{"field":"checkins.periodIndex"}})"},
  };
  // populate runs after the files are written and before any import, so every refused case is
  // compared against the same full database.
  populate();
  const std::vector<std::string> before = everything();
  for (const Case& c : cases) {
    EXPECT_EQ(f.error("import_backup", {{"path", c.path}}).dump(), c.expected) << c.path;
  }
  EXPECT_EQ(everything(), before);
  EXPECT_TRUE(f.app.events().empty());
  // The refusals happen before the safety copy, so the backups folder is never created.
  EXPECT_FALSE(fs::exists(backups()));  // no safety copy for a file that was refused
}

TEST_F(BackupTest, ACheckinOfAChallengeOnlyInTheDatabaseIsRefused) {
  challenge("c-swim", "daily", 1, "2026-11-01", {{"totalPeriods", 30}}, "keep_pending",
            "2026-11-01T00:00:00Z");
  Json j = sample_backup();
  // c-swim exists only in the database. The import replaces all rows, so a check-in must refer to
  // a challenge inside the file.
  j["data"]["checkins"][0]["challengeId"] = "c-swim";
  write_text(file("copia.json"), j.dump());
  Json e = f.error("import_backup", {{"path", file("copia.json")}});
  EXPECT_EQ(e["message"],
            "La marca del reto 'c-swim' hace referencia a un reto que no existe en la copia.");
}

TEST_F(BackupTest, AFileOfExactlyTheSizeLimitIsAcceptedAndOneByteMoreIsNot) {
  std::string text = sample_backup().dump(2);
  // Padding with trailing spaces keeps the JSON valid while bringing it to exactly
  // kMaxBackupBytes; the limit is inclusive, and one more byte is refused.
  text.resize(static_cast<std::size_t>(kMaxBackupBytes), ' ');
  write_text(file("limite.json"), text);
  EXPECT_EQ(import_from(file("limite.json"))["challenges"], 2);
  write_text(file("grande.json"), text + " ");
  EXPECT_EQ(f.error("import_backup", {{"path", file("grande.json")}}).dump(),
            R"({"code":"validation","message":"La copia supera el tamaño máximo de 128 MB."})");
}

TEST_F(BackupTest, AFailedImportLeavesTheDatabaseExactlyAsItWas) {
  populate();
  struct Case {
    std::string name;
    std::function<Json()> file_json;
    std::function<void()> arrange;
    std::string code;
    std::string message_start;
  };
  // Three failure points: a rule the import checks itself, a table CHECK constraint the import's
  // checks let through, and a safety-copy folder that cannot be created.
  const Case cases[] = {
      {"a rule of the file",
       [] {
         Json j = sample_backup();
         j["data"]["tasks"][1]["title"] = "";
         return j;
       },
       [] {}, "validation", "La tarea 't-call' de la copia debe tener un título"},
      {"a constraint the checks do not know",  // the engine trims only spaces
       [] {
         Json j = sample_backup();
         j["data"]["tasks"][1]["title"] = std::string(199, 't') + "\t\t";
         return j;
       },
       [] {}, "validation", "CHECK constraint failed"},
      {"the safety copy cannot be written", [] { return sample_backup(); },
       [this] {
         fs::remove_all(backups());
         // A regular file now sits where the backups folder belongs, so the safety copy cannot be
         // written.
         write_text(backups(), "not a folder");
       },
       "io", "No se pudo crear la carpeta de copias de seguridad '"},
  };
  for (const Case& c : cases) {
    c.arrange();
    // The snapshot is taken after arrange, so only the import's own effects count as a difference.
    const std::vector<std::string> before = everything();
    write_text(file("copia.json"), c.file_json().dump());
    Json e = f.error("import_backup", {{"path", file("copia.json")}});
    EXPECT_EQ(e["code"], c.code) << c.name << ": " << e;
    EXPECT_TRUE(e["message"].get<std::string>().starts_with(c.message_start))
        << c.name << ": " << e;
    EXPECT_EQ(everything(), before) << c.name;
    EXPECT_TRUE(f.app.events().empty()) << c.name;
  }
}

TEST_F(BackupTest, ImportWaitsForTheWriteLockOfOtherConnections) {
  populate();
  write_text(file("copia.json"), sample_backup().dump());
  // Another connection holds the write lock for a moment; the import waits and then succeeds.
  SQLite::Database other((f.dir.path() / "brivel.sqlite3").string(), SQLite::OPEN_READWRITE);
  other.exec("BEGIN IMMEDIATE");
  std::thread release([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  Json summary = import_from(file("copia.json"));
  release.join();
  EXPECT_EQ(summary["challenges"], 2);
}

// ---------------------------------------------------------------------------------------------
// The safety copy.

TEST_F(BackupTest, ImportFirstWritesASafetyCopyOfTheCurrentData) {
  // The safety copy is named from the clock's date and time to the second, written 0600 inside a
  // 0700 folder, and holds the same data as a normal export made just before.
  populate();
  export_to(file("antes.json"));
  write_text(file("copia.json"), sample_backup().dump());
  f.clock.set(Date::ymd(2026, 11, 9), {7, 5, 9});
  import_from(file("copia.json"));

  const std::vector<std::string> copies = entries(backups());
  ASSERT_EQ(copies, std::vector<std::string>{"brivel-backup-2026-11-09-07-05-09.json"});
  const fs::path copy = backups() / copies[0];
  EXPECT_EQ(mode_of(copy), 0600u);
  EXPECT_EQ(mode_of(backups()), 0700u);
  Json saved = Json::parse(read_text(copy));
  Json before = Json::parse(read_text(file("antes.json")));
  EXPECT_EQ(saved["data"], before["data"]);

  // The copy itself can be imported back.
  import_from(copy.string());
  export_to(file("despues.json"));
  Json restored = Json::parse(read_text(file("despues.json")));
  before["data"]["settings"]["notificationsEnabled"] = false;
  EXPECT_EQ(restored["data"], before["data"]);
}

TEST_F(BackupTest, AGoodBackupRestoresOverStoredTextThatIsNotUtf8) {
  populate();
  export_to(file("buena.json"));
  const std::vector<std::string> good = data_rows();
  // Bytes another tool left behind: an unfinished sequence and a byte UTF-8 never uses.
  sql("UPDATE tasks SET title = CAST(X'41C328' AS TEXT) WHERE id = 't-none'");
  sql("UPDATE challenges SET description = CAST(X'FF' AS TEXT) WHERE id = 'a-daily'");
  f.clock.set(Date::ymd(2026, 11, 9), {7, 5, 9});

  testing::CapturedOutput output;
  Json summary = import_from(file("buena.json"));
  const std::string log = output.text();
  EXPECT_EQ(summary["tasks"], 3);
  // The import still succeeds, and the good file's rows replace the damaged ones.
  EXPECT_EQ(data_rows(), good);

  // The safety copy holds the damaged data with its invalid bytes replaced, and says so.
  const fs::path copy = backups() / "brivel-backup-2026-11-09-07-05-09.json";
  ASSERT_TRUE(fs::exists(copy)) << log;
  Json saved = Json::parse(read_text(copy));
  for (const Json& t : saved["data"]["tasks"]) {
    if (t["id"] == "t-none") {
      EXPECT_EQ(t["title"], "A\uFFFD(");
    }
  }
  for (const Json& c : saved["data"]["challenges"]) {
    if (c["id"] == "a-daily") {
      EXPECT_EQ(c["description"], "\uFFFD");
    }
  }
  // The log reports the replacement and the number of texts changed, two here.
  EXPECT_NE(log.find("invalid text replaced in the safety copy"), std::string::npos) << log;
  EXPECT_NE(log.find("texts=2"), std::string::npos) << log;

  // An export still refuses what it cannot write faithfully.
  sql("UPDATE tasks SET title = CAST(X'41C328' AS TEXT) WHERE id = 't-none'");
  EXPECT_EQ(f.error("export_backup", {{"path", file("otra.json")}})["code"], "io");
}

TEST_F(BackupTest, OnlyTheNewestTenSafetyCopiesAreKept) {
  // Thirteen imports each write a safety copy. Only the newest ten files named brivel-backup- are
  // kept, and other files in the folder are left alone.
  write_text(file("copia.json"), sample_backup().dump());
  fs::create_directories(backups());
  write_text(backups() / "mis-notas.txt", "del usuario");
  for (int second = 0; second < 12; ++second) {
    f.clock.set(Date::ymd(2026, 11, 9), {9, 0, second});
    import_from(file("copia.json"));
  }
  // The same second as the previous import, so this copy gets a "-2" suffix instead of
  // overwriting.
  import_from(file("copia.json"));  // the same second as the last one
  std::vector<std::string> copies = entries(backups(), "brivel-backup-");
  ASSERT_EQ(copies.size(), 10u);
  // Seconds 00 to 02 were removed. The names ending in 11 and 11-2 sort with the suffixed one
  // first, since '-' sorts before '.'.
  EXPECT_EQ(copies.front(), "brivel-backup-2026-11-09-09-00-03.json");
  EXPECT_EQ(copies.back(), "brivel-backup-2026-11-09-09-00-11.json");
  EXPECT_TRUE(fs::exists(backups() / "brivel-backup-2026-11-09-09-00-11-2.json"));
  EXPECT_EQ(read_text(backups() / "mis-notas.txt"), "del usuario");
  EXPECT_TRUE(entries(backups(), ".brivel-backup-").empty());
}

TEST_F(BackupTest, NoSafetyCopyIsDeletedByAFailedImportOrWhileItIsBeingImported) {
  write_text(file("copia.json"), sample_backup().dump());
  for (int second = 0; second < 10; ++second) {
    f.clock.set(Date::ymd(2026, 11, 9), {9, 0, second});
    import_from(file("copia.json"));
  }
  Json broken = sample_backup();
  // Passes the import's checks but fails at the table's CHECK constraint.
  broken["data"]["tasks"][0]["title"] = std::string(199, 't') + "\t\t";  // refused by the engine
  write_text(file("rota.json"), broken.dump());
  f.clock.set(Date::ymd(2026, 11, 9), {9, 0, 10});
  EXPECT_EQ(f.error("import_backup", {{"path", file("rota.json")}})["code"], "validation");
  // Ten earlier copies plus the failed import's own copy make 11, so a failed import writes its
  // safety copy but deletes none.
  EXPECT_EQ(entries(backups()).size(), 11u);

  const fs::path oldest = backups() / "brivel-backup-2026-11-09-09-00-00.json";
  f.clock.set(Date::ymd(2026, 11, 9), {9, 0, 11});
  // Importing the oldest copy writes a new one at second 11. Pruning keeps the source and the
  // newest ten others, so only second 01 is removed, leaving 11 files.
  import_from(oldest.string());
  EXPECT_TRUE(fs::exists(oldest));
  EXPECT_FALSE(fs::exists(backups() / "brivel-backup-2026-11-09-09-00-01.json"));
  EXPECT_EQ(entries(backups()).size(), 11u);  // the source and the newest ten others
}

TEST_F(BackupTest, TheSafetyCopyIgnoresTheRecordLimits) {
  // 5001 challenges exceed the export limit, yet the safety copy still holds all of them.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5001) "
      "INSERT INTO challenges (id, name, periodicity, interval_days, start_date, total_periods, "
      "missed_policy, created_at, updated_at) SELECT 'c' || i, 'Reto', 'daily', 1, '2026-11-01', "
      "10, 'keep_pending', '2026-11-01T00:00:00Z', '2026-11-01T00:00:00Z' FROM n");
  write_text(file("copia.json"), sample_backup().dump());
  import_from(file("copia.json"));
  std::vector<std::string> copies = entries(backups());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(Json::parse(read_text(backups() / copies[0]))["data"]["challenges"].size(), 5001u);
}

// ---------------------------------------------------------------------------------------------
// Inspection before an import.

TEST_F(BackupTest, InspectionTellsWhatAGoodFileHoldsAndWritesNothing) {
  populate();
  Json j = sample_backup();
  // exportedAt is echoed exactly as written, fraction and offset included.
  j["exportedAt"] = "2026-11-09 09:15:00.5+01:00";  // told as written, not normalised
  j["appVersion"] = "0.9.0";
  // A copy of the first task under a new id raises the task count to 3.
  j["data"]["tasks"].push_back(j["data"]["tasks"][0]);
  j["data"]["tasks"][2]["id"] = "t-third";
  write_text(file("copia.json"), j.dump(2));
  const std::vector<std::string> before = everything();

  const CallOutcome out = f.call("inspect_backup", {{"path", file("copia.json")}});
  ASSERT_EQ(out.kind, CallOutcome::Kind::Ok) << out.value << out.plain;
  EXPECT_EQ(out.value.dump(), R"({"exportedAt":"2026-11-09 09:15:00.5+01:00","appVersion":"0.9.0",)"
                              R"("challenges":2,"checkins":2,"tasks":3})");
  EXPECT_EQ(everything(), before);
  EXPECT_TRUE(f.app.events().empty());
  EXPECT_FALSE(fs::exists(backups()));  // no safety copy either
  EXPECT_EQ(entries(files.path()), std::vector<std::string>{"copia.json"});
  // inspect_backup runs on the worker pool like the other two backup commands.
  EXPECT_EQ(find_command("inspect_backup")->runs_on, RunsOn::Async);
}

TEST_F(BackupTest, InspectionRefusesADamagedFileWithTheImportsOwnError) {
  fs::create_directories(files.path() / "carpeta.json");
  write_text(file("copia.txt"), sample_backup().dump());
  write_text(file("vacia.json"), "");
  write_text(file("truncada.json"), sample_backup().dump().substr(0, 300));
  write_text(file("grande.json"), sample_backup().dump());
  // resize_file extends the file with zero bytes to one past the limit; the size check must refuse
  // it before any parsing.
  fs::resize_file(file("grande.json"), static_cast<std::uintmax_t>(kMaxBackupBytes) + 1);
  auto damaged = [this](const std::string& name, const std::function<void(Json&)>& change) {
    Json j = sample_backup();
    change(j);
    write_text(file(name), j.dump());
  };
  damaged("formato.json", [](Json& j) { j["format"] = "otra-cosa"; });
  damaged("fecha.json", [](Json& j) { j["exportedAt"] = "2026-11-09"; });
  damaged("limite.json", [](Json& j) { j["data"]["challenges"][1]["totalPeriods"] = 100001; });
  damaged("duplicada.json", [](Json& j) { j["data"]["checkins"][1] = j["data"]["checkins"][0]; });
  damaged("titulo.json", [](Json& j) { j["data"]["tasks"][1]["title"] = " "; });

  populate();
  const std::vector<std::string> before = everything();
  for (const char* name :
       {"copia.txt", "falta.json", "carpeta.json", "vacia.json", "truncada.json", "grande.json",
        "formato.json", "fecha.json", "limite.json", "duplicada.json", "titulo.json"}) {
    const Json args = {{"path", file(name)}};
    const CallOutcome inspected = f.call("inspect_backup", args);
    ASSERT_EQ(inspected.kind, CallOutcome::Kind::Error) << name << ": " << inspected.value;
    EXPECT_EQ(everything(), before) << name;
    // The inspection's error must equal the import's. The import is also refused, and the next
    // iteration and the check after the loop confirm it changed nothing.
    EXPECT_EQ(inspected.value, f.error("import_backup", args)) << name;
  }
  EXPECT_EQ(everything(), before);
  EXPECT_TRUE(f.app.events().empty());
  EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(BackupTest, AnImportWhoseRolloverWouldPassTheCheckinLimitIsRefusedBeforeWriting) {
  // Each old challenge owes the rollover 46333 missed days on 2026-11-09; four fit beside the
  // file's two check-ins in what a backup file may hold, the fifth does not.
  Json j = sample_backup();
  // Five copies of the first challenge, moved back to 1900 and set to mark_missed, so the rollover
  // on import owes each of them 46333 missed periods.
  Json old = j["data"]["challenges"][0];
  old["startDate"] = "1900-01-01";
  old["totalPeriods"] = 100000;
  old["missedPolicy"] = "mark_missed";
  for (int i = 0; i < 5; ++i) {
    old["id"] = "c-old-" + std::to_string(i);
    j["data"]["challenges"].push_back(old);
  }
  write_text(file("copia.json"), j.dump());
  populate();
  const std::vector<std::string> before = everything();
  const std::string refused =
      R"({"code":"validation","message":"El reto 'c-old-4' de la copia tendría 46333 periodos )"
      R"(pasados marcados como no cumplidos al importarla, y los datos superarían el máximo de )"
      R"(200000 marcas que admite una copia de seguridad.","details":{"field":)"
      R"("challenges.startDate"}})";
  // The file holds 2 check-ins: 2 + 4 × 46333 = 185334 fits under 200000, but the fifth gives
  // 231667, so c-old-4 is named. Inspection computes the same refusal.
  EXPECT_EQ(f.error("import_backup", {{"path", file("copia.json")}}).dump(), refused);
  EXPECT_EQ(f.error("inspect_backup", {{"path", file("copia.json")}}).dump(), refused);
  EXPECT_EQ(everything(), before);
  EXPECT_TRUE(f.app.events().empty());
  EXPECT_FALSE(fs::exists(backups()));

  // Dropping the last old challenge leaves 6 challenges, and the import writes the rollover's
  // 185334 check-ins.
  j["data"]["challenges"].erase(j["data"]["challenges"].size() - 1);
  write_text(file("cabe.json"), j.dump());
  EXPECT_EQ(import_from(file("cabe.json"))["challenges"], 6);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM checkins"),
            std::vector<std::string>{"1:" + std::to_string(2 + 4 * 46333) + "|"});
}

// ---------------------------------------------------------------------------------------------
// The worker.

TEST(BackupWorkerTest, DeliversTheResultFromAThreadOfItsOwn) {
  const auto caller = std::this_thread::get_id();
  // run_backup_worker returns the work's value, produced on a thread other than the caller's.
  auto worker = commands::run_backup_worker([] { return std::this_thread::get_id(); });
  EXPECT_NE(worker, caller);
}

TEST(BackupWorkerTest, FailuresOfTheWorkAndOfTheWorkerAreTold) {
  struct Case {
    std::string name;
    std::function<int()> work;
    std::string expected;
  };
  // Each failure comes back to the caller as AppError. An AppError passes unchanged,
  // SQLite::Exception becomes code db with its message, other std exceptions become io with their
  // what(), and anything else becomes io "unknown failure".
  const Case cases[] = {
      {"an application error passes through",
       []() -> int { throw AppError::validation_field("path", "mal"); },
       R"({"code":"validation","message":"mal","details":{"field":"path"}})"},
      {"a database error is mapped",
       []() -> int { throw SQLite::Exception("database is locked", 5); },
       R"({"code":"db","message":"database is locked"})"},
      {"a bug ends the worker", []() -> int { throw std::logic_error("índice fuera de rango"); },
       R"({"code":"io","message":"La tarea de copia de seguridad falló: índice fuera de rango."})"},
      {"so does anything else", []() -> int { throw 42; },
       R"({"code":"io","message":"La tarea de copia de seguridad falló: unknown failure."})"},
  };
  for (const Case& c : cases) {
    try {
      commands::run_backup_worker(c.work);
      // Reached only if the worker returned normally instead of throwing.
      ADD_FAILURE() << c.name;
    } catch (const AppError& e) {
      EXPECT_EQ(e.to_json().dump(), c.expected) << c.name;
    }
  }
}

TEST(BackupCommandsTest, BothRunOnTheWorkerPool) {
  // Both commands are registered and run asynchronously, off the caller's thread.
  for (const char* name : {"export_backup", "import_backup"}) {
    const Command* command = find_command(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->runs_on, RunsOn::Async) << name;
  }
}

}  // namespace
}  // namespace brivel
