#include "platform/cli/headless.hpp"

#include <csignal>
#include <cstdio>

#include "lib/setup.hpp"
#include "platform/app_handle.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"

namespace brivel::cli {
namespace {

// Without a window nobody listens; events are recorded at debug level only.
class HeadlessHandle final : public AppHandle {
 public:
  void emit(std::string_view event, const Json& payload) override {
    log::debug("brivel_lib::commands::events", "event emitted",
               {{"event", event}, {"payload", payload.dump()}});
  }
  bool has_window(std::string_view) const override { return false; }
};

}  // namespace

int run_headless(const std::filesystem::path& data_dir) {
  // Block the stop signals before any thread starts, so every thread inherits the mask and
  // only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Both live until the process ends; the background threads hold references to them.
  static HeadlessHandle app;
  static SystemClock clock;
  try {
    setup(app, clock, data_dir);
  } catch (const AppError& e) {
    std::fprintf(stderr, "failed to set up Brivel: %s\n", e.what());
    return 1;
  }
  int signal = 0;
  sigwait(&stop, &signal);
  log::info("brivel_lib", "stopping", {{"signal", signal}});
  return 0;
}

}  // namespace brivel::cli
