// `brivel call check_updates` with the build's own updater configuration. The request is sent
// through a proxy address on loopback where nothing listens, so the check fails as with the
// network down without any traffic leaving the machine.
#include <gtest/gtest.h>

#include "base/app_error.hpp"
#include "base/date.hpp"
#include "lib/clock.hpp"
#include "platform/updater/updater.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/update_server.hpp"

namespace brivel {
namespace {

using testing::run_process;
using testing::TempDir;

TEST(CheckUpdatesCliTest, ACallWithTheNetworkDownPrintsTheErrorResultAndRecordsTheDate) {
  TempDir data;
  const std::string proxy = "http://127.0.0.1:" + std::to_string(testing::closed_port());
  const std::map<std::string, std::string> env = {
      {"NO_COLOR", "1"},    {"https_proxy", proxy}, {"HTTPS_PROXY", proxy}, {"all_proxy", proxy},
      {"ALL_PROXY", proxy}, {"no_proxy", ""},       {"NO_PROXY", ""},
  };
  auto r = run_process({BRIVEL_BINARY, "--data-dir", data.path().string(), "call", "check_updates"},
                       env);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"status\":\"error\",\"currentVersion\":\"1.0.1\",\"version\":null,\"date\":null,"
            "\"notes\":null,\"rid\":null,\"message\":\"No se pudo comprobar\"}\n");
  EXPECT_NE(r.err.find("event data-changed {\"scope\":\"settings\"}\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(" WARN brivel_lib::commands::updates: comprobación de actualizaciones "
                       "fallida message=\"No se pudo comprobar: error sending request to <url> ("),
            std::string::npos)
      << r.err;
  const std::string endpoint = updater::build_time_config().endpoint;
  EXPECT_EQ(r.err.find(endpoint), std::string::npos) << r.err;

  const std::string today = format_date(SystemClock().today());
  auto settings =
      run_process({BRIVEL_BINARY, "--data-dir", data.path().string(), "call", "get_settings"}, env);
  ASSERT_EQ(settings.exit_code, 0) << settings.err;
  EXPECT_EQ(Json::parse(settings.out)["lastUpdateCheckOn"], today) << settings.out;
}

}  // namespace
}  // namespace brivel
