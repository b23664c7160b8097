// The window's libraries are the window's own: `call` and `--headless` start without GTK,
// WebKitGTK and their kin, and the window still loads them (from the module built into the
// program) when it is asked for.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/brivel_command.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel {
namespace {

using testing::brivel;
using testing::Child;
using testing::run_process;
using testing::TempDir;

// Libraries only the window needs.
const char* const kWindowLibraries[] = {"libgtk-3.so", "libgdk-3.so", "libwebkit2gtk-4.1.so",
                                        "libjavascriptcoregtk-4.1.so", "libsoup-3.0.so"};

// The loader's report of every library it loads (LD_DEBUG=libs), on standard error.
std::map<std::string, std::string> loader_report() {
  return {{"LD_DEBUG", "libs"}, {"NO_COLOR", "1"}};
}

std::string window_libraries_in(const std::string& text) {
  std::string found;
  for (const char* library : kWindowLibraries) {
    if (text.find(library) != std::string::npos) found += std::string(library) + " ";
  }
  return found;
}

TEST(WindowModuleTest, CallAndBatchLoadNoneOfTheWindowsLibraries) {
  TempDir dir;
  for (const auto& rest : {std::vector<std::string>{"call", "app_info"},
                           std::vector<std::string>{"call", "--batch"}}) {
    SCOPED_TRACE(rest.back());
    auto r = run_process(brivel(dir.path(), rest), loader_report(),
                         R"({"cmd":"app_info","args":{}})"
                         "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(R"("name":"Brivel")"), std::string::npos) << r.out;
    // The report is there (it names the database library), without the window's libraries.
    ASSERT_NE(r.err.find("libsqlite3.so"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_EQ(window_libraries_in(r.err), "");
  }
  for (const char* flag : {"--version", "--help"}) {
    auto r = run_process({BRIVEL_BINARY, flag}, loader_report());
    EXPECT_EQ(r.exit_code, 0) << flag;
    EXPECT_EQ(window_libraries_in(r.err), "") << flag;
  }
}

TEST(WindowModuleTest, HeadlessMapsNoneOfTheWindowsLibraries) {
  TempDir dir;
  Child child(brivel(dir.path(), {"--headless"}), {{"NO_COLOR", "1"}, {"BRIVEL_LOG", "info"}});
  ASSERT_TRUE(child.wait_for_output("startup summary", std::chrono::seconds(20))) << child.out();
  // Everything it maps, read while it runs its background work.
  std::ifstream in("/proc/" + std::to_string(child.pid()) + "/maps");
  std::stringstream maps;
  maps << in.rdbuf();
  child.signal(SIGTERM);
  child.finish();
  ASSERT_NE(maps.str().find("libsqlite3.so"), std::string::npos) << maps.str().substr(0, 2000);
  EXPECT_EQ(window_libraries_in(maps.str()), "");
}

TEST(WindowModuleTest, TheWindowLoadsItsLibrariesFromTheBuiltInModule) {
  TempDir dir;
  // No display: the module is loaded, GTK with it, and GTK's start-up is what fails.
  auto env = loader_report();
  env.insert({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"GDK_BACKEND", "x11"}});
  auto r = run_process(brivel(dir.path(), {}), env);
  EXPECT_EQ(r.exit_code, 1) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
  EXPECT_NE(r.err.find("failed to run the Brivel application: cannot open the display"),
            std::string::npos);
  EXPECT_NE(window_libraries_in(r.err).find("libgtk-3.so"), std::string::npos);
  EXPECT_NE(window_libraries_in(r.err).find("libwebkit2gtk-4.1.so"), std::string::npos);
  // From memory: no file of it is left anywhere.
  EXPECT_NE(r.err.find("/proc/self/fd/"), std::string::npos);
}

}  // namespace
}  // namespace brivel
