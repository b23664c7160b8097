// The daily reminder of the built binary, end to end: `--headless` on a private session bus with
// a mock notification daemon, the clock set and sped up by faketime.

#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/brivel_command.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel {
namespace {

using testing::brivel;
using testing::Child;
using testing::run_process;
using testing::TempDir;
namespace fs = std::filesystem;

// Runs inside dbus-run-session. Arguments: the daemon's call log ("" runs no daemon), a stop
// file, a pid file, then the command. Starts the mock daemon and waits for its bus name, starts the
// command, and stops it with SIGTERM once the stop file exists, the command ends, or a minute has
// passed. Exits with the command's status. Nothing it started outlives it, so the bus and the
// output pipes close with it.
constexpr const char* kSessionScript = R"sh(
log=$1; stop=$2; pidfile=$3; shift 3
mock=
if [ -n "$log" ]; then
  /usr/bin/python3 -m dbusmock --template notification_daemon -l "$log" >/dev/null 2>&1 &
  mock=$!
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
      grep -q 'boolean true'; do
    tries=$((tries + 1))
    if [ $tries -gt 400 ]; then
      echo "the mock notification daemon did not appear on the bus" >&2
      kill $mock
      exit 3
    fi
    sleep 0.05
  done
fi
"$@" &
app=$!
tries=0
while [ ! -e "$stop" ] && kill -0 $app 2>/dev/null && [ $tries -lt 1200 ]; do
  tries=$((tries + 1))
  sleep 0.05
done
# A wrapper such as faketime runs the program as its child and waits for it: the program
# writes its own pid to the pid file, and that process is the one to stop.
target=$app
if [ -s "$pidfile" ]; then target=$(cat "$pidfile"); fi
kill -TERM $target 2>/dev/null
wait $app
status=$?
if [ -n "$mock" ]; then kill $mock; wait $mock; fi
exit $status
)sh";

// 10:00 local on 2026-11-09, twenty times faster than real time: the reminder's 30 s pass in
// 1.5 s, so a few scheduled ticks after the first one take seconds.
constexpr const char* kFakeNow = "@2026-11-09 10:00:00 x20";

const std::map<std::string, std::string> kEnv = {
    {"NO_COLOR", "1"}, {"TZ", "UTC"}, {"BRIVEL_LOG", "info,brivel_lib=debug"}};

bool on_path(const std::string& program) {
  return run_process({"/bin/sh", "-c", "command -v " + program}).exit_code == 0;
}

// What is missing to run these tests, or an empty text.
std::string missing_tools() {
  std::string missing;
  for (const char* program : {"dbus-run-session", "dbus-send", "faketime"}) {
    if (!on_path(program)) missing += std::string(" ") + program;
  }
  if (run_process({"/usr/bin/python3", "-c", "import dbusmock"}).exit_code != 0) {
    missing += " python3-dbusmock";
  }
  return missing;
}

std::vector<std::string> lines_with(const std::string& text, const std::string& needle) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(needle) != std::string::npos) out.push_back(line);
  }
  return out;
}

class ReminderProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = missing_tools();
    ASSERT_TRUE(missing.empty()) << "missing for the reminder process tests:" << missing
                                 << " (scripts/setup installs them)";
    // Notifications on and a task due on the faked date; the reminder time stays 08:00.
    auto prepared =
        run_process({"faketime", "2026-11-09 09:00:00", BRIVEL_BINARY, "--data-dir", data.string(),
                     "call", "--batch"},
                    kEnv,
                    R"({"cmd":"update_settings","args":{"patch":{"notificationsEnabled":true}}})"
                    "\n"
                    R"({"cmd":"create_task","args":{"input":{"id":"t1","title":"Pagar",)"
                    R"("priority":"high","dueDate":"2026-11-09"}}})"
                    "\n");
    ASSERT_EQ(prepared.exit_code, 0) << prepared.err;
    ASSERT_EQ(lines_with(prepared.out, "\"ok\"").size(), 2u) << prepared.out;
  }

  // Runs `brivel --headless` on a private bus (with the mock daemon when `with_daemon`) until
  // `done` holds for its log, then stops it.
  testing::ProcessResult run_headless(bool with_daemon,
                                      const std::function<bool(const std::string&)>& done) {
    const fs::path stop = tmp.path() / "stop";
    const fs::path pidfile = tmp.path() / "brivel.pid";
    // faketime starts the program as its child; a shell that records its pid and then becomes
    // brivel lets the session script stop brivel itself.
    std::vector<std::string> args{"dbus-run-session",
                                  "--",
                                  "/bin/sh",
                                  "-c",
                                  kSessionScript,
                                  "sh",
                                  with_daemon ? daemon_log.string() : "",
                                  stop.string(),
                                  pidfile.string(),
                                  "faketime",
                                  "-f",
                                  kFakeNow,
                                  "/bin/sh",
                                  "-c",
                                  R"(echo $$ >"$1"; shift; exec "$@")",
                                  "sh",
                                  pidfile.string()};
    for (const std::string& a : brivel(data, {"--headless"})) args.push_back(a);
    Child child(args, kEnv);
    EXPECT_TRUE(child.wait_until(done, std::chrono::seconds(40))) << child.out();
    std::ofstream(stop).put('\n');
    return child.finish();
  }

  nlohmann::json settings() {
    auto r = run_process(brivel(data, {"call", "get_settings"}), kEnv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return nlohmann::json::parse(r.out);
  }

  TempDir tmp;
  fs::path data = tmp.path() / "data";
  fs::path daemon_log = tmp.path() / "daemon.log";
};

TEST_F(ReminderProcessTest, HeadlessSendsExactlyOneNotificationAndStoresTheDate) {
  // The start-up tick sends; two scheduled ticks after it find the date recorded.
  auto r = run_headless(true, [](const std::string& out) {
    return !lines_with(out, "reminder notification sent").empty() &&
           lines_with(out, "reminder not due origin=scheduled").size() >= 2;
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;

  const auto sent = lines_with(r.out, "reminder notification sent");
  ASSERT_EQ(sent.size(), 1u) << r.out;
  EXPECT_NE(sent[0].find("origin=startup"), std::string::npos) << sent[0];
  EXPECT_TRUE(lines_with(r.out, "reminder tick failed").empty()) << r.out;
  EXPECT_EQ(lines_with(r.out, "startup notification permission probe").size(), 1u) << r.out;
  EXPECT_NE(r.out.find("status=Granted notifications_enabled=true"), std::string::npos) << r.out;

  std::ifstream in(daemon_log);
  std::stringstream calls;
  calls << in.rdbuf();
  const auto notify = lines_with(calls.str(), " Notify ");
  ASSERT_EQ(notify.size(), 1u) << calls.str();
  // Notify app_name replaces_id app_icon summary body actions hints expire_timeout
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      notify[0], m, std::regex(R"re( Notify "([^"]*)" \d+ "([^"]*)" "([^"]*)" "([^"]*)")re")))
      << notify[0];
  EXPECT_EQ(m[1], "Brivel");
  EXPECT_EQ(m[2], "com.dalvo.brivel");
  EXPECT_EQ(m[3], "Brivel");
  EXPECT_EQ(m[4], "Tienes 1 tarea que vence hoy.");
  // The hint that ties the notification to the desktop entry.
  EXPECT_TRUE(std::regex_search(
      notify[0], std::regex(R"re(['"]desktop-entry['"]: ['"]com\.dalvo\.brivel['"])re")))
      << notify[0];

  const nlohmann::json stored = settings();
  EXPECT_EQ(stored["lastNotifiedOn"], "2026-11-09");
  EXPECT_EQ(stored["lastRolloverOn"], "2026-11-09");
}

TEST_F(ReminderProcessTest, WithoutADaemonTheServiceErrorIsReportedAndRetried) {
  auto r = run_headless(false, [](const std::string& out) {
    return lines_with(out, "reminder tick failed").size() >= 2;
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto failed = lines_with(r.out, "reminder tick failed");
  ASSERT_GE(failed.size(), 2u) << r.out;
  EXPECT_NE(failed[0].find("origin=startup"), std::string::npos) << failed[0];
  EXPECT_NE(failed[1].find("origin=scheduled"), std::string::npos) << failed[1];
  for (const std::string& line : failed) {
    EXPECT_NE(line.find("error=\"no se pudo enviar la notificación: "
                        "org.freedesktop.DBus.Error.ServiceUnknown: "),
              std::string::npos)
        << line;
  }
  EXPECT_TRUE(lines_with(r.out, "reminder notification sent").empty()) << r.out;
  EXPECT_EQ(settings()["lastNotifiedOn"], nullptr);
}

}  // namespace
}  // namespace brivel
