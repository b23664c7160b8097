// The built binary as users and scripts meet it: `call`, `call --batch`, `--headless`.

#include <sys/stat.h>

#include <fstream>
#include <regex>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// The messages of the log lines in `text`, in order.
std::vector<std::string> messages(const std::string& text) {
  // Lines that do not match the pattern, such as plain text or messages with capitals or digits,
  // are skipped.
  std::vector<std::string> out;
  // The pattern matches a level, a target made of lowercase letters, underscores and colons, then
  // ": ". The message is captured lazily up to the first " key=" or the end of the line. "INFO
  // brivel_lib::db: database ready file=brivel.sqlite3" yields "database ready".
  std::regex line(R"((?:TRACE|DEBUG|INFO|WARN|ERROR) ([a-z_:]+): ([a-z ]+?)(?: [a-z_]+=|$))");
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    std::smatch m;
    if (std::regex_search(l, m, line)) out.push_back(m[2]);
  }
  return out;
}

// This returns the value of `name=` from the first line containing ": " + message that has that
// field, or "" when no line has it. Unlike backup's log_field, there is no trailing space after
// the message, and lines without the field are passed over rather than ending the search.
std::string field(const std::string& text, const std::string& message, const std::string& name) {
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    if (l.find(": " + message) == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(l, m, std::regex(" " + name + "=([^ ]+)"))) return m[1];
  }
  return "";
}

TEST(CallModeTest, ResultOnStdoutAndLogsOnStderr) {
  TempDir tmp;
  auto r = run_process(brivel(tmp.path(), {"call", "app_info"}), kPlainLog);
  EXPECT_EQ(r.exit_code, 0);
  // In call mode, stdout holds only the JSON result and a newline. The log goes to stderr, which
  // the next check reads.
  EXPECT_EQ(r.out,
            "{\"name\":\"Brivel\",\"version\":\"1.0.1\",\"platform\":\"linux\","
            "\"arch\":\"x86_64\"}\n");
  EXPECT_NE(r.err.find("database ready"), std::string::npos);
}

TEST(CallModeTest, UnknownCommandsAndBadArgumentsExitTwoWithPlainText) {
  TempDir tmp;
  // Usage errors exit 2, leave stdout empty and report in plain text on stderr.
  auto unknown = run_process(brivel(tmp.path(), {"call", "nope"}), kPlainLog);
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("unknown command: nope"), std::string::npos);

  auto bad = run_process(brivel(tmp.path(), {"call", "app_info", "{not json"}), kPlainLog);
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.out, "");
}

TEST(CallModeTest, BatchAnswersEveryLine) {
  TempDir tmp;
  // The input has five lines: app_info, an empty line, an unknown command, non-JSON text and args
  // given as an array. Four answers are expected, so the empty line gets none.
  auto r = run_process(brivel(tmp.path(), {"call", "--batch"}), kPlainLog,
                       "{\"cmd\":\"app_info\"}\n\n{\"cmd\":\"nope\"}\nnot json\n"
                       "{\"cmd\":\"app_info\",\"args\":[1]}\n");
  EXPECT_EQ(r.exit_code, 0);
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> out;
  std::string l;
  while (std::getline(lines, l)) out.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0]["ok"]["name"], "Brivel");
  EXPECT_EQ(out[1]["error"], "unknown command: nope");
  // Both the unparsable line and the array args are answered with an error string, and the batch
  // carries on.
  EXPECT_TRUE(out[2]["error"].is_string());
  EXPECT_TRUE(out[3]["error"].is_string());
}

TEST(CallModeTest, StartFailuresExitOneAndLeaveTheFileAlone) {
  TempDir tmp;
  {
    // The first run creates the database. Its user_version is then raised past the supported
    // schema version.
    auto created = run_process(brivel(tmp.path(), {"call", "app_info"}), kPlainLog);
    ASSERT_EQ(created.exit_code, 0);
    SQLite::Database db((tmp.path() / "brivel.sqlite3").string(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA user_version = 7");
  }
  auto newer = run_process(brivel(tmp.path(), {"call", "app_info"}), kPlainLog);
  // Start-up failures exit 1 and print the error as JSON on stdout.
  EXPECT_EQ(newer.exit_code, 1);
  EXPECT_EQ(newer.out,
            "{\"code\":\"db\",\"message\":\"database schema version 7 is newer than the supported "
            "version 2\"}\n")
      << newer.err;
  {
    SQLite::Database db((tmp.path() / "brivel.sqlite3").string(), SQLite::OPEN_READONLY);
    // The refused start must neither migrate nor rewrite the version.
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 7);
  }

  std::ofstream(tmp.path() / "file") << "x";
  // The data directory would sit under a regular file, so it cannot be created and setup fails.
  auto blocked = run_process(brivel(tmp.path() / "file" / "data", {"--headless"}), kPlainLog);
  EXPECT_EQ(blocked.exit_code, 1);
  EXPECT_NE(blocked.err.find("failed to set up Brivel"), std::string::npos) << blocked.err;
}

// A read-only data directory failed every command with "attempt to write a readonly database".
// Permission bits do not stop root, so the directory is made read-only for real: a read-only
// bind mount over it in a mount namespace of the child's own, gone when the child ends.
TEST(CallModeTest, AReadOnlyDataDirectoryIsNamedInTheUsersWords) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  ASSERT_EQ(
      run_process(brivel(data, {"call", "create_task",
                                R"({"input":{"id":"t1","title":"leer","priority":"medium"}})"}),
                  kPlainLog)
          .exit_code,
      0);
  // unshare -m gives the command its own mount namespace. Inside it, sh gets the data path as $0
  // and the command as $@, bind-mounts the directory onto itself, remounts that bind read-only and
  // then execs the command. Only that child sees the directory read-only.
  auto read_only = [&data](std::vector<std::string> command) {
    std::vector<std::string> args{
        "unshare",
        "-m",
        "sh",
        "-c",
        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" \"$0\" && exec \"$@\"",
        data.string()};
    args.insert(args.end(), command.begin(), command.end());
    return run_process(args, kPlainLog);
  };
  // touch must fail, and `!` turns that failure into status 0. A non-zero status means either that
  // the mount setup is unavailable or that writes still succeed, and the test is skipped.
  const auto probe = read_only({"sh", "-c", "! touch \"$0/probe\" 2>/dev/null", data.string()});
  if (probe.exit_code != 0) {
    GTEST_SKIP() << "no read-only bind mount in a mount namespace here: " << probe.err;
  }
  // The modification time shows whether the failing runs wrote to the database file.
  const auto before = fs::last_write_time(data / "brivel.sqlite3");
  const auto listed = read_only(brivel(data, {"call", "list_tasks"}));
  EXPECT_EQ(listed.exit_code, 1) << listed.err;
  EXPECT_EQ(listed.out, "{\"code\":\"io\",\"message\":\"La carpeta de datos es de solo lectura: " +
                            data.string() + ". Brivel necesita poder escribir en ella.\"}\n");
  const auto headless = read_only(brivel(data, {"--headless"}));
  EXPECT_EQ(headless.exit_code, 1);
  EXPECT_NE(headless.err.find("failed to set up Brivel: La carpeta de datos es de solo lectura"),
            std::string::npos)
      << headless.err;
  EXPECT_EQ(fs::last_write_time(data / "brivel.sqlite3"), before);
  // Writable again, it works as before.
  const auto again = run_process(brivel(data, {"call", "list_tasks"}), kPlainLog);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(nlohmann::json::parse(again.out).size(), 1u) << again.out;
}

TEST(CommandLineTest, VersionHelpAndUsageErrors) {
  // These runs need no data directory.
  auto version = run_process({BRIVEL_BINARY, "--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "Brivel 1.0.1\n");
  EXPECT_EQ(run_process({BRIVEL_BINARY, "--help"}).exit_code, 0);
  // An unknown flag, and `call` without a command, are both usage errors.
  EXPECT_EQ(run_process({BRIVEL_BINARY, "--frobnicate"}).exit_code, 2);
  EXPECT_EQ(run_process({BRIVEL_BINARY, "call"}).exit_code, 2);
}

// Runs --headless until the start-up summary, then stops it with SIGTERM.
testing::ProcessResult start_headless(const fs::path& data,
                                      std::map<std::string, std::string> env = kPlainLog) {
  // In headless mode the log is read from stdout.
  Child child(brivel(data, {"--headless"}), env);
  // EXPECT rather than ASSERT, so that the child is still signalled and reaped when the summary
  // never appears.
  EXPECT_TRUE(child.wait_for_output("startup summary", std::chrono::seconds(20))) << child.out();
  // SIGTERM lets the process shut down normally. Callers expect exit code 0.
  child.signal(SIGTERM);
  return child.finish();
}

// Results that never reached standard output made a successful run: a script reading them got
// nothing and status 0.
TEST(CommandLineTest, OutputThatCannotBeWrittenFailsTheRun) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  const std::string batch =
      "{\"cmd\":\"app_info\"}\n"
      "{\"cmd\":\"create_task\",\"args\":{\"input\":{\"id\":\"t1\",\"title\":\"x\",\"priority\":"
      "\"medium\"}}}\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;
  };
  const Case cases[] = {
      {{BRIVEL_BINARY, "--version"}, ""},
      {{BRIVEL_BINARY, "--help"}, ""},
      {brivel(data, {"call", "list_tasks"}), ""},
      {brivel(data, {"call", "export_backup",
                     R"({"path":")" + (tmp.path() / "copy.json").string() + R"("})"}),
       ""},
      {brivel(data, {"call", "--batch"}), batch},
  };
  for (const Case& c : cases) {
    // Each case is labelled by its last argument, which tells the cases apart.
    SCOPED_TRACE(c.args.back());
    for (const char* sink : {"/dev/null", "/dev/full"}) {
      // `sh -c` runs with "sh" as $0, then replaces itself with the binary with stdout redirected
      // to the sink. /dev/null accepts every write, while /dev/full fails each one with "No space
      // left on device".
      std::vector<std::string> args{"sh", "-c", std::string("exec \"$@\" >") + sink, "sh"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const auto r = run_process(args, kPlainLog, c.input);
      // sink is a const char*, so the comparison is made through std::string to compare contents
      // rather than pointers.
      if (sink == std::string("/dev/null")) {
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err.find("could not write"), std::string::npos) << r.err;
      } else {
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_NE(r.err.find("brivel: could not write the standard output: No space left on "
                             "device\n"),
                  std::string::npos)
            << r.err;
      }
    }
  }
  // The batch stopped at its first unwritten answer: the /dev/null run made the one task.
  const auto tasks = run_process(brivel(data, {"call", "list_tasks"}), kPlainLog);
  EXPECT_EQ(nlohmann::json::parse(tasks.out).size(), 1u) << tasks.out;
}

TEST(HeadlessTest, FirstAndSecondStartLogTheirRecordsInOrder) {
  TempDir tmp;
  // The parent directories do not exist, so the first start has to create the whole path.
  fs::path data = tmp.path() / "new" / "com.dalvo.brivel";
  auto first = start_headless(data);
  EXPECT_EQ(first.exit_code, 0);
  auto m = messages(first.out);
  // A missing message gives m.size(), which the ASSERT_LT below rejects.
  auto pos = [&m](const std::string& s) { return std::find(m.begin(), m.end(), s) - m.begin(); };
  std::vector<std::string> order = {"migration applied",
                                    "database migrations applied",
                                    "database ready",
                                    "application state initialized",
                                    "startup rollover completed",
                                    "first snapshot completed",
                                    "startup summary"};
  // Each message must be present and come after the one before it.
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_LT(pos(order[i]), static_cast<long>(m.size())) << order[i] << "\n" << first.out;
    if (i > 0) {
      EXPECT_LT(pos(order[i - 1]), pos(order[i])) << order[i];
    }
  }
  // A fresh database goes from version 0 to 2 through two migrations.
  EXPECT_EQ(field(first.out, "database migrations applied", "from_version"), "0");
  EXPECT_EQ(field(first.out, "database migrations applied", "to_version"), "2");
  EXPECT_EQ(field(first.out, "database migrations applied", "applied"), "2");
  EXPECT_EQ(field(first.out, "database ready", "file"), "brivel.sqlite3");
  EXPECT_EQ(field(first.out, "database ready", "schema_version"), "2");

  struct stat st {};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  // The data directory is owner-only, and so is the database file.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((data / "brivel.sqlite3").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto second = start_headless(data);
  EXPECT_EQ(second.exit_code, 0);
  auto m2 = messages(second.out);
  // The second start applies no migration and logs the version it found.
  EXPECT_EQ(std::count(m2.begin(), m2.end(), "migration applied"), 0);
  EXPECT_EQ(field(second.out, "database schema already up to date", "version"), "2");
}

// A SIGKILL while a backup was written left its temporary file, with the person's data, for good.
TEST(HeadlessTest, StaleBackupTemporariesGoAtStartAndAtTheNextExport) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  const fs::path backups = data / "backups";
  const fs::path exports = tmp.path() / "exports";
  fs::create_directories(backups);
  fs::create_directories(exports);
  // This writes a file with personal data and moves its modification time back by `old`.
  auto plant = [](const fs::path& file, std::chrono::hours old) {
    std::ofstream(file) << "personal data";
    fs::last_write_time(file, fs::last_write_time(file) - old);
  };
  // Each directory gets a stale backup temporary, a fresh one and a stale temporary under another
  // prefix. Only the first is expected to go, so deletion depends on both the prefix and the age.
  for (const fs::path& dir : {backups, exports}) {
    plant(dir / ".brivel-backup-Stale1.tmp", std::chrono::hours(30));
    plant(dir / ".brivel-backup-Fresh1.tmp", std::chrono::hours(1));
    plant(dir / "mine-Stale1.tmp", std::chrono::hours(30));
  }
  const auto started = start_headless(data);
  // The start removes the stale temporary in the backups directory and logs it by bare name.
  EXPECT_NE(started.out.find("stale temporary file deleted file=.brivel-backup-Stale1.tmp\n"),
            std::string::npos)
      << started.out;
  const auto exported =
      run_process(brivel(data, {"call", "export_backup",
                                R"({"path":")" + (exports / "copy.json").string() + R"("})"}),
                  kPlainLog);
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  // After the start and the export, both the backups directory and the export target directory
  // have lost only the stale backup temporary.
  for (const fs::path& dir : {backups, exports}) {
    SCOPED_TRACE(dir.filename());
    EXPECT_FALSE(fs::exists(dir / ".brivel-backup-Stale1.tmp"));
    EXPECT_TRUE(fs::exists(dir / ".brivel-backup-Fresh1.tmp"));
    EXPECT_TRUE(fs::exists(dir / "mine-Stale1.tmp"));
  }
}

TEST(HeadlessTest, OneRunsPerDataDirectoryAndCallWorksBesideIt) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  Child first(brivel(data, {"--headless"}), kPlainLog);
  // The first headless process keeps running for the rest of the test.
  ASSERT_TRUE(first.wait_for_output("startup summary", std::chrono::seconds(20))) << first.out();

  auto second = run_process(brivel(data, {"--headless"}), kPlainLog);
  EXPECT_EQ(second.exit_code, 1);
  // The refusal names the running process's pid and the data directory, and points to `brivel
  // call`.
  EXPECT_EQ(second.err, "failed to set up Brivel: `brivel --headless` (process " +
                            std::to_string(first.pid()) +
                            ") is already running on the data directory " + data.string() +
                            "; close it first, or use `brivel call` beside it\n");
  // The refused start did nothing: no database work, no background work.
  EXPECT_EQ(second.out.find("database ready"), std::string::npos) << second.out;

  // A call on the same directory succeeds while headless is running.
  auto call =
      run_process(brivel(data, {"call", "create_task",
                                R"({"input":{"id":"t1","title":"Al lado","priority":"low"}})"}),
                  kPlainLog);
  EXPECT_EQ(call.exit_code, 0) << call.err;

  TempDir other;
  // A headless run on another data directory is not blocked.
  auto elsewhere = start_headless(other.path());
  EXPECT_EQ(elsewhere.exit_code, 0) << elsewhere.err;

  first.signal(SIGTERM);
  EXPECT_EQ(first.finish().exit_code, 0);
  // The lock went with the process.
  auto after = start_headless(data);
  EXPECT_EQ(after.exit_code, 0) << after.err;
}

TEST(HeadlessTest, LogFilterComesFromTheEnvironment) {
  TempDir tmp;
  auto quiet =
      start_headless(tmp.path(), {{"NO_COLOR", "1"}, {"BRIVEL_LOG", "warn,brivel_lib=info"}});
  EXPECT_EQ(quiet.out.find("migration applied"), std::string::npos);
  EXPECT_NE(quiet.out.find("database ready"), std::string::npos);
  // With NO_COLOR set, the log has no ANSI escape sequences.
  EXPECT_EQ(quiet.out.find("\x1b["), std::string::npos);

  TempDir tmp2;
  auto invalid =
      start_headless(tmp2.path(), {{"NO_COLOR", "1"}, {"BRIVEL_LOG", "brivel_lib=loud"}});
  EXPECT_NE(invalid.out.find("migration applied"), std::string::npos);
}

}  // namespace
}  // namespace brivel
