// Several programs on one data directory at once, as a user's scripts and the running
// application meet: every write waits its turn and none is lost.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "support/brivel_command.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel {
namespace {

using testing::Child;
using testing::kPlainLog;
using testing::ProcessResult;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr int kLoops = 4;
constexpr int kTasksPerLoop = 200;

// A shell loop that creates `kTasksPerLoop` tasks one `brivel call` at a time and prints every
// failure with its output; nothing else.
std::vector<std::string> create_task_loop(const fs::path& data, int loop) {
  const std::string script =
      "for i in $(seq 1 " + std::to_string(kTasksPerLoop) +
      "); do\n"
      "  id=$(printf '00000000-0000-4000-8000-%04d%08d' \"$1\" \"$i\")\n"
      "  input=\"{\\\"input\\\":{\\\"id\\\":\\\"$id\\\",\\\"title\\\":\\\"Tarea $i\\\","
      "\\\"priority\\\":\\\"medium\\\"}}\"\n"
      "  if ! out=$(\"$0\" --data-dir \"$2\" call create_task \"$input\" 2>&1); then\n"
      "    echo \"failed $id: $out\"\n"
      "  fi\n"
      "done\n";
  return {"/bin/sh", "-c", script, BRIVEL_BINARY, std::to_string(loop), data.string()};
}

// Runs the loops at once and returns what each printed.
std::vector<ProcessResult> run_loops(const fs::path& data) {
  std::vector<std::unique_ptr<Child>> loops;
  for (int loop = 0; loop < kLoops; ++loop) {
    loops.push_back(std::make_unique<Child>(create_task_loop(data, loop), kPlainLog));
  }
  std::vector<ProcessResult> results;
  for (auto& loop : loops) results.push_back(loop->finish());
  return results;
}

std::int64_t stored_tasks(const fs::path& data) {
  SQLite::Database db((data / "brivel.sqlite3").string(), SQLite::OPEN_READONLY);
  return db.execAndGet("SELECT COUNT(*) FROM tasks").getInt64();
}

void expect_every_write_stored(const fs::path& data, const std::vector<ProcessResult>& results) {
  for (const ProcessResult& r : results) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "") << "lost writes:\n" << r.out.substr(0, 4000);
  }
  EXPECT_EQ(stored_tasks(data), kLoops * kTasksPerLoop);
}

TEST(ConcurrencyTest, FourCommandLoopsOnANewDataDirectoryStoreEveryTask) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  expect_every_write_stored(data, run_loops(data));
}

TEST(ConcurrencyTest, TheLoopsStoreEveryTaskWhileTheApplicationRunsBesideThem) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  Child headless(testing::brivel(data, {"--headless"}), kPlainLog);
  ASSERT_TRUE(headless.wait_for_output("startup summary", std::chrono::seconds(30)))
      << headless.out();
  std::vector<ProcessResult> results = run_loops(data);
  headless.signal(SIGTERM);
  ProcessResult stopped = headless.finish();
  EXPECT_EQ(stopped.exit_code, 0) << stopped.out;
  expect_every_write_stored(data, results);
}

}  // namespace
}  // namespace brivel
