#include "shells/cli/headless.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/setup.hpp"
#include "base/json_text.hpp"
#include "lib/app_handle.hpp"
#include "lib/clock.hpp"
#include "lib/instance_lock.hpp"
#include "lib/log.hpp"

namespace brivel::cli {
namespace {

// Without a window nobody listens; events are recorded at debug level only.
class HeadlessHandle final : public AppHandle {
 public:
  void emit(std::string_view event, const Json& payload) override {
    log::debug("brivel_lib::commands::events", "event emitted",
               {{"event", event}, {"payload", json_text(payload)}});
  }
  bool has_window(std::string_view) const override { return false; }
};

int stop_pipe[2] = {-1, -1};

// Runs on whichever thread the signal lands on (libraries may have started threads of their own
// before main), so it only writes the signal number to the pipe the main thread waits on.
void on_stop_signal(int signal) {
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] auto n = write(stop_pipe[1], &byte, 1);
}

}  // namespace

int run_headless(const std::filesystem::path& data_dir) {
  if (pipe2(stop_pipe, O_CLOEXEC) != 0) {
    std::perror("failed to set up Brivel: pipe");
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  // Both live until the process ends; the background threads hold references to them.
  static HeadlessHandle app;
  static SystemClock clock;
  // Held until the process ends: a window or a second --headless on the same data directory
  // would run the background work a second time.
  static InstanceLock lock;
  try {
    lock = acquire_instance_lock(data_dir, Runner::Headless);
    setup(app, clock, data_dir);
  } catch (const AppError& e) {
    std::fprintf(stderr, "failed to set up Brivel: %s\n", e.what());
    return 1;
  }
  unsigned char signal = 0;
  while (read(stop_pipe[0], &signal, 1) < 0 && errno == EINTR) {
  }
  log::info("brivel_lib", "stopping", {{"signal", static_cast<int>(signal)}});
  // The background threads are never joined and still use the handle and the clock: end the
  // process here instead of running static destructors under their feet.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace brivel::cli
