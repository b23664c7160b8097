// The built binary against input a careless tool or an attacker could send it: every argument,
// line and stored text gets an answer, and the process never ends on one.

#include <fstream>
#include <sstream>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "logic/backup_reader.hpp"
#include "support/backup_sample.hpp"
#include "support/brivel_command.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel {
namespace {

using testing::brivel;
using testing::kPlainLog;
using testing::run_process;
using testing::TempDir;
namespace fs = std::filesystem;

// Builds `depth` opening brackets followed by as many closing ones, so depth 3 gives "[[[]]]".
// Each level costs two bytes, so 60000 levels make 120000 bytes and stay under the 128 KiB limit
// on a single command-line argument.
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// totalPeriods is 2^64 − 1. It is valid JSON but does not fit a signed 64-bit integer, so decoding
// reaches the type check and fails there instead of failing on syntax.
const std::string kHugeChallengeCount =
    R"({"input":{"id":"c1","name":"Leer","periodicity":"daily","intervalDays":1,)"
    R"("startDate":"2026-11-01","totalPeriods":18446744073709551615,"missedPolicy":"keep_pending"}})";
// periodIndex is one more than the largest signed 64-bit value, 2^63 − 1.
const std::string kHugePeriodIndex =
    R"({"input":{"challengeId":"c1","periodIndex":9223372036854775808,"status":"done"}})";

// Parses each line of `text` as its own JSON document. An empty text yields an empty vector, and a
// line that is not JSON throws from parse.
std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Creates the database of `dir` and runs `sql` on it.
void prepare(const fs::path& dir, const std::string& sql) {
  // The app_info call makes the binary create the database file and its tables, which the
  // read-write open below needs before `sql` can run.
  ASSERT_EQ(run_process(brivel(dir, {"call", "app_info"}), kPlainLog).exit_code, 0);
  SQLite::Database db((dir / "brivel.sqlite3").string(), SQLite::OPEN_READWRITE);
  db.exec(sql);
}

TEST(HostileInputTest, CallAnswersEveryUndecodableArgumentWithPlainTextAndExitTwo) {
  TempDir tmp;
  struct Case {
    std::string command;
    std::string args;
    std::string message;
  };
  // Each args string is either undecodable (a number outside the double range, nesting too deep, a
  // 0xFF byte that is not UTF-8) or decodable but holds an integer beyond i64. `message` is a
  // substring looked for in stderr.
  const Case cases[] = {
      {"app_info", "[1e400]", "invalid JSON arguments: "},
      {"app_info", R"({"n":-1e400})", "invalid JSON arguments: "},
      {"app_info", R"({"n":1)" + std::string(400, '0') + "}", "invalid JSON arguments: "},
      // The longest a single argument of a command line may be is 128 KiB.
      {"app_info", nested_arrays(60000), "invalid JSON arguments: nested deeper than 64 levels"},
      {"app_info", "{\"s\":\"\xff\"}", "invalid JSON arguments: "},
      {"create_challenge", kHugeChallengeCount,
       "invalid value: integer `18446744073709551615`, expected i64"},
      {"set_period_status", kHugePeriodIndex,
       "invalid value: integer `9223372036854775808`, expected i64"},
  };
  for (const Case& c : cases) {
    // Only the first 80 characters are traced, so a failure report does not repeat a 120000-byte
    // argument.
    SCOPED_TRACE(c.args.substr(0, 80));
    auto r = run_process(brivel(tmp.path(), {"call", c.command, c.args}), kPlainLog);
    // Exit code 2 with an empty stdout: the bad argument is reported as plain text on stderr, not
    // as a JSON error.
    EXPECT_EQ(r.exit_code, 2) << r.err.substr(0, 2000);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 2000);
  }
}

TEST(HostileInputTest, BatchAnswersEveryHostileLineAndServesTheNextOne) {
  TempDir tmp;
  struct Case {
    std::string line;
    std::string message;
  };
  // Batch lines come from stdin, so there is no per-argument limit. Nesting can reach 100000, and
  // the string of 16 << 20 = 16777216 bytes makes the line exceed the length limit named in the
  // message.
  const Case cases[] = {
      {R"({"cmd":"app_info","args":[1e400]})", "invalid JSON arguments: "},
      {R"({"cmd":"app_info","args":)" + nested_arrays(100000) + "}",
       "invalid JSON arguments: nested deeper than 64 levels"},
      {R"({"cmd":"app_info","args":{"s":")" + std::string(16 << 20, 'x') + "\"}}",
       "invalid JSON arguments: longer than 16777216 bytes"},
      {"{\"cmd\":\"create_task\",\"args\":{\"input\":{\"id\":\"t\",\"title\":\"\xff\"}}}",
       "invalid JSON arguments: "},
      {R"({"cmd":"create_challenge","args":)" + kHugeChallengeCount + "}",
       "invalid value: integer `18446744073709551615`, expected i64"},
      {R"({"cmd":"set_period_status","args":)" + kHugePeriodIndex + "}",
       "invalid value: integer `9223372036854775808`, expected i64"},
  };
  std::string input;
  // Every hostile line is followed by an app_info line. The answer at 2*i is then the error, and
  // the one at 2*i+1 proves the next line was still served.
  for (const Case& c : cases) input += c.line + "\n{\"cmd\":\"app_info\"}\n";
  auto r = run_process(brivel(tmp.path(), {"call", "--batch"}), kPlainLog, input);
  // The batch as a whole exits 0 even though half of its answers are errors.
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 2000);
  std::vector<nlohmann::json> out = json_lines(r.out);
  ASSERT_EQ(out.size(), 2 * std::size(cases)) << r.out.substr(0, 2000);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].line.substr(0, 80));
    const nlohmann::json& answer = out[2 * i];
    ASSERT_TRUE(answer["error"].is_string()) << answer;
    EXPECT_TRUE(answer["error"].get<std::string>().starts_with(cases[i].message)) << answer;
    EXPECT_EQ(out[2 * i + 1]["ok"]["name"], "Brivel");
  }
}

TEST(HostileInputTest, StoredTextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  TempDir tmp;
  // The title's bytes are cast to TEXT without being valid UTF-8. The expected title holds U+FFFD,
  // encoded EF BF BD, in place of the broken byte.
  prepare(tmp.path(),
          "INSERT INTO tasks (id, title, priority, created_at, updated_at) VALUES ('t1', "
          "CAST(X'41C328' AS TEXT), 'medium', '2026-11-09T08:00:00Z', '2026-11-09T08:00:00Z')");

  auto single = run_process(brivel(tmp.path(), {"call", "list_tasks"}), kPlainLog);
  EXPECT_EQ(single.exit_code, 0) << single.err;
  // A single list_tasks call prints one line holding the array of tasks, so tasks[0][0] is the
  // first task.
  std::vector<nlohmann::json> tasks = json_lines(single.out);
  ASSERT_EQ(tasks.size(), 1u) << single.out;
  EXPECT_EQ(tasks[0][0]["title"], "A\xEF\xBF\xBD(");

  auto batch = run_process(brivel(tmp.path(), {"call", "--batch"}), kPlainLog,
                           "{\"cmd\":\"list_tasks\"}\n{\"cmd\":\"get_task\",\"args\":{\"id\":"
                           "\"t1\"}}\n{\"cmd\":\"app_info\"}\n");
  EXPECT_EQ(batch.exit_code, 0) << batch.err;
  std::vector<nlohmann::json> lines = json_lines(batch.out);
  ASSERT_EQ(lines.size(), 3u) << batch.out;
  EXPECT_EQ(lines[0]["ok"][0]["title"], "A\xEF\xBF\xBD(");
  EXPECT_EQ(lines[1]["ok"]["title"], "A\xEF\xBF\xBD(");
  EXPECT_EQ(lines[2]["ok"]["name"], "Brivel");
}

TEST(HostileInputTest, ABackupWithABrokenByteIsRefusedAsInvalid) {
  TempDir tmp;
  // dump(2) writes `"title": "` with a space after the colon. Inserting 0xFF after that opening
  // quote breaks the first title in the file.
  std::string text = testing::sample_backup().dump(2);
  const std::string title = "\"title\": \"";
  const std::size_t at = text.find(title);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + title.size(), "\xff");
  const fs::path file = tmp.path() / "copia.json";
  std::ofstream(file, std::ios::binary) << text;

  nlohmann::json args = {{"path", file.string()}};
  auto r =
      run_process(brivel(tmp.path() / "data", {"call", "import_backup", args.dump()}), kPlainLog);
  // Exit 1 with a JSON error object on stdout, unlike the exit 2 and plain stderr text given for
  // undecodable arguments.
  EXPECT_EQ(r.exit_code, 1) << r.err;
  std::vector<nlohmann::json> out = json_lines(r.out);
  ASSERT_EQ(out.size(), 1u) << r.out;
  EXPECT_EQ(out[0]["code"], "validation");
  EXPECT_EQ(out[0]["message"], std::string(kBackupStructureMessage));
  EXPECT_TRUE(out[0]["details"]["cause"].is_string()) << out[0];
}

TEST(HostileInputTest, AFailedOpenIsTheErrorObjectOfTheCommandSurface) {
  TempDir tmp;
  // Setting user_version to 9, above the supported 2, makes every later open of this database
  // fail.
  prepare(tmp.path(), "PRAGMA user_version = 9");
  const std::string expected = "database schema version 9 is newer than the supported version 2";

  auto single = run_process(brivel(tmp.path(), {"call", "list_tasks"}), kPlainLog);
  EXPECT_EQ(single.exit_code, 1);
  std::vector<nlohmann::json> out = json_lines(single.out);
  ASSERT_EQ(out.size(), 1u) << single.out << single.err;
  // A single call prints the bare error object.
  EXPECT_EQ(out[0], (nlohmann::json{{"code", "db"}, {"message", expected}}));

  auto batch =
      run_process(brivel(tmp.path(), {"call", "--batch"}), kPlainLog, "{\"cmd\":\"list_tasks\"}\n");
  EXPECT_EQ(batch.exit_code, 1);
  std::vector<nlohmann::json> lines = json_lines(batch.out);
  ASSERT_EQ(lines.size(), 1u) << batch.out << batch.err;
  // In batch mode the same object is wrapped under "error", and the process exits 1 after that one
  // line.
  EXPECT_EQ(lines[0], (nlohmann::json{{"error", {{"code", "db"}, {"message", expected}}}}));
}

}  // namespace
}  // namespace brivel
