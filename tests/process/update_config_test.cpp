// The program that is shipped takes its updater configuration from the build alone: the
// environment variables through which the end-to-end test program (brivel-update-e2e) is pointed
// at a test server are not even named in it.
#include <gtest/gtest.h>

#include <string>

#include "support/update_server.hpp"

namespace brivel {
namespace {

TEST(ShippedProgramTest, NamesNoVariableThatCouldRedirectItsUpdates) {
  const std::string program = testing::read_file(BRIVEL_BINARY);
  ASSERT_GT(program.size(), 1000000u);
  for (const char* name :
       {"BRIVEL_E2E_UPDATE_ENDPOINT", "BRIVEL_E2E_UPDATE_PUBKEY", "BRIVEL_E2E_UPDATE_CA_FILE"}) {
    EXPECT_EQ(program.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace brivel
