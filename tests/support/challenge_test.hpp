// A test with a command fixture and short ways to create challenges and mark their periods
// through the commands.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/fake_app.hpp"

namespace brivel::testing {

class ChallengeTest : public ::testing::Test {
 protected:
  // A keep_pending challenge with the given periodicity and start; 1000 periods unless
  // `lifetime` says otherwise.
  void challenge(const std::string& id, const std::string& periodicity, const std::string& start,
                 Json lifetime = {{"totalPeriods", 1000}}) {
    Json in = {{"id", id},          {"name", id},         {"periodicity", periodicity},
               {"intervalDays", 1}, {"startDate", start}, {"missedPolicy", "keep_pending"}};
    in.update(lifetime);
    f.ok("create_challenge", {{"input", in}});
  }
  // Marks period `index` with `status` as of the fixture's clock.
  void mark(const std::string& id, std::int64_t index, const std::string& status = "done") {
    f.ok("set_period_status",
         {{"input", {{"challengeId", id}, {"periodIndex", index}, {"status", status}}}});
  }

  CommandFixture f;
};

}  // namespace brivel::testing
