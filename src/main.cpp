// The `brivel` executable: parses the command line and hands over to one of the shells.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "lib/config.hpp"
#include "logic/app_error.hpp"
#include "platform/cli/call.hpp"
#include "platform/cli/headless.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"

#if BRIVEL_DESKTOP
#include "platform/window_module.hpp"
#endif

namespace {

// Printed by --help and after every command-line error.
constexpr const char* kUsage =
    "Usage:\n"
    "  brivel [--data-dir DIR] [--automation]     open the Brivel window (--automation: let\n"
    "                                             WebKitWebDriver drive it)\n"
    "  brivel [--data-dir DIR] --headless         run start-up and background work without a "
    "window\n"
    "  brivel [--data-dir DIR] call CMD [JSON]    run one command and print its result\n"
    "  brivel [--data-dir DIR] call --batch       run JSON lines {\"cmd\":..., \"args\":{...}} "
    "from standard input\n"
    "  brivel --version | --help\n";

// Exit code 2 marks a misused command line, apart from 1 for a data directory that cannot be set
// up.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "brivel: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brivel;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::filesystem::path> data_dir_override;
  enum class Mode { Window, Headless, Call } mode = Mode::Window;
  bool automation = false;
  std::size_t i = 0;
  // Options are read until "call". Everything after it belongs to the call command and is left for
  // the switch below, with i at its first word.
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --version and --help exit at once, wherever they appear before "call", before logging or the
    // data directory are set up.
    if (a == "--version") {
      std::printf("%s %s\n", config::kProductName.data(), config::kVersion.data());
      return 0;
    }
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--data-dir") {
      // e.g. a trailing "--data-dir" with nothing after it.
      if (i + 1 >= args.size()) return usage_error("--data-dir needs a directory");
      data_dir_override = args[++i];
    } else if (a == "--automation") {
      automation = true;
    } else if (a == "--headless") {
      mode = Mode::Headless;
    } else if (a == "call") {
      mode = Mode::Call;
      ++i;
      break;
    } else {
      return usage_error("unknown argument: " + a);
    }
  }

  // Checked after the loop, since --headless or call may come after --automation.
  if (automation && mode != Mode::Window) return usage_error("--automation needs the window");

  // In call mode standard output carries command results, so logs go to standard error.
  log::init(mode == Mode::Call ? log::Stream::Stderr : log::Stream::Stdout);
  std::filesystem::path data_dir;
  try {
    // The data directory is resolved for every mode before dispatch; failure exits with 1.
    data_dir = resolve_data_dir(data_dir_override);
  } catch (const AppError& e) {
    std::fprintf(stderr, "failed to set up Brivel: %s\n", e.what());
    return 1;
  }

  switch (mode) {
    case Mode::Headless:
      return cli::run_headless(data_dir);
    case Mode::Call: {
      if (i >= args.size()) return usage_error("call needs a command name or --batch");
      if (args[i] == "--batch") {
        // --batch must be the last argument; the commands come from standard input.
        if (i + 1 != args.size()) return usage_error("call --batch takes no other argument");
        return cli::run_batch(data_dir, std::cin, std::cout);
      }
      // call takes a command and at most one JSON argument; e.g. "call list" passes no JSON, and
      // "call add {...}" passes one.
      if (i + 2 < args.size()) return usage_error("call takes a command and one JSON argument");
      std::optional<std::string> json;
      if (i + 1 < args.size()) json = args[i + 1];
      return cli::run_call(data_dir, args[i], json, std::cout, std::cerr);
    }
    case Mode::Window:
      break;
  }
#if BRIVEL_DESKTOP
  // The full argv, program name included, goes to the window module.
  return run_window_module({data_dir, automation, std::vector<std::string>(argv, argv + argc)});
#else
  std::fprintf(stderr, "brivel: this build has no desktop window; use --headless or call\n");
  return 2;
#endif
}
