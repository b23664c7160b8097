// A pause is a range of calendar dates: in a zone with daylight-saving changes, the day a pause
// covers is the local day, on the 25-hour and the 23-hour day alike and up to their last minutes.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/brivel_command.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel {
namespace {

using testing::brivel;
using testing::run_process;
using testing::TempDir;

const std::map<std::string, std::string> kMadrid = {
    {"NO_COLOR", "1"}, {"TZ", "Europe/Madrid"}, {"BRIVEL_LOG", "warn"}};

class PauseDstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run_process({"/bin/sh", "-c", "command -v faketime"}).exit_code != 0) {
      GTEST_SKIP() << "faketime is missing (scripts/setup installs it)";
    }
  }

  // `brivel call COMMAND ARGS` at the local time `when` in Madrid: its JSON answer.
  nlohmann::ordered_json call(const std::string& when, const std::string& command,
                              const std::string& args) {
    auto result = run_process({"faketime", when, BRIVEL_BINARY, "--data-dir", data.path().string(),
                               "call", command, args},
                              kMadrid);
    EXPECT_EQ(result.exit_code, 0) << command << ": " << result.out << result.err;
    return nlohmann::ordered_json::parse(result.out);
  }

  TempDir data;
};

TEST_F(PauseDstTest, ThePausedDayIsTheLocalDayAcrossBothChanges) {
  call("2026-10-24 12:00:00", "create_challenge",
       R"({"input":{"id":"d","name":"Andar","periodicity":"daily","intervalDays":1,)"
       R"("startDate":"2026-10-20","totalPeriods":1000,"missedPolicy":"mark_missed"}})");
  // Sunday 2026-10-25 has 25 hours, Sunday 2027-03-28 has 23.
  call("2026-10-24 12:00:00", "create_pause",
       R"({"input":{"id":"autumn","challengeId":null,"startDate":"2026-10-25",)"
       R"("endDate":"2026-10-25"}})");
  call("2026-10-24 12:00:00", "create_pause",
       R"({"input":{"id":"spring","challengeId":"d","startDate":"2027-03-28",)"
       R"("endDate":"2027-03-28"}})");

  struct Case {
    const char* local_time;
    const char* date;
    const char* status;
  };
  // 00:30 and 23:30 in Madrid are on the previous UTC day or the same one depending on the
  // season; the paused day follows the local date only.
  const Case cases[] = {
      {"2026-10-24 23:30:00", "2026-10-24", "pending"},
      {"2026-10-25 00:30:00", "2026-10-25", "paused"},
      {"2026-10-25 23:30:00", "2026-10-25", "paused"},
      {"2026-10-26 00:30:00", "2026-10-26", "pending"},
      {"2027-03-27 23:30:00", "2027-03-27", "pending"},
      {"2027-03-28 00:30:00", "2027-03-28", "paused"},
      {"2027-03-28 23:30:00", "2027-03-28", "paused"},
      {"2027-03-29 00:30:00", "2027-03-29", "pending"},
  };
  for (const Case& c : cases) {
    auto today = call(c.local_time, "today_snapshot", "{}");
    EXPECT_EQ(today["date"], c.date) << c.local_time;
    ASSERT_EQ(today["challenges"].size(), 1u) << c.local_time;
    EXPECT_EQ(today["challenges"][0]["status"], c.status) << c.local_time;
    EXPECT_EQ(today["challenges"][0].contains("pause"), std::string(c.status) == "paused")
        << c.local_time;
  }

  // The rollover left exactly the two paused days unmarked.
  auto periods = call("2027-03-29 00:30:00", "list_challenge_periods", R"({"id":"d"})");
  std::vector<std::string> unmarked;
  for (const auto& p : periods) {
    if (p["status"] != "missed") {
      unmarked.push_back(p["periodStart"].get<std::string>() + " " +
                         p["status"].get<std::string>());
    }
  }
  EXPECT_EQ(unmarked, (std::vector<std::string>{"2026-10-25 paused", "2027-03-28 paused",
                                                "2027-03-29 pending"}));
}

}  // namespace
}  // namespace brivel
