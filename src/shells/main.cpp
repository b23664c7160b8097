// The `brivel` executable: parses the command line and hands over to one of the shells.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/app_error.hpp"
#include "lib/config.hpp"
#include "lib/log.hpp"
#include "lib/paths.hpp"
#include "shells/cli/call.hpp"
#include "shells/cli/headless.hpp"

#if BRIVEL_DESKTOP
#include "shells/window_module.hpp"
#endif

namespace {

// Printed to standard output for --help and to standard error after each usage error.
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

// Status 2 marks a misused command line, apart from status 1 for a run that failed.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "brivel: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// The status of a run whose results went to standard output: a write or flush that failed there
// (a full disk, a device that takes nothing) makes it a failed run, status 1 with a message on
// standard error, since whoever reads the output did not get it.
int checked_output(int status) {
  int error = 0;
  // The C++ stream is flushed first, then stdio, since results may go through either. The first
  // errno seen is kept, with EIO when a failure left errno at zero.
  if (!std::cout.flush()) error = errno != 0 ? errno : EIO;
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  // ferror also reports an earlier write failure that a later successful flush would not.
  if (std::ferror(stdout) && error == 0) error = EIO;
  if (error == 0) return status;
  std::fprintf(stderr, "brivel: could not write the standard output: %s\n", std::strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brivel;
  // Options are read in order up to `call`; a repeated --data-dir or --headless simply overrides
  // the earlier one.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::filesystem::path> data_dir_override;
  enum class Mode { Window, Headless, Call } mode = Mode::Window;
  bool automation = false;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --version and --help answer at once; arguments after them are never looked at, though an
    // unknown one before them is already an error.
    if (a == "--version") {
      std::printf("%s %s\n", config::kProductName.data(), config::kVersion.data());
      return checked_output(0);
    }
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return checked_output(0);
    }
    if (a == "--data-dir") {
      if (i + 1 >= args.size()) return usage_error("--data-dir needs a directory");
      // The next argument is taken as is, even one starting with a dash: `--data-dir --headless`
      // names a directory --headless.
      data_dir_override = args[++i];
    } else if (a == "--automation") {
      automation = true;
    } else if (a == "--headless") {
      mode = Mode::Headless;
    } else if (a == "call") {
      mode = Mode::Call;
      // The loop stops here with i on the first argument after `call`, so the command's arguments
      // are never read as options: for `brivel call x --help`, i is 1 and --help becomes the JSON
      // argument.
      ++i;
      break;
    } else {
      return usage_error("unknown argument: " + a);
    }
  }

  // Checked after the loop because --automation may come before or after --headless or call.
  if (automation && mode != Mode::Window) return usage_error("--automation needs the window");

  // In call mode standard output carries the results, so the log goes to standard error to keep
  // them apart.
  log::init(mode == Mode::Call ? log::Stream::Stderr : log::Stream::Stdout);
  std::filesystem::path data_dir;
  // The data directory is resolved before any mode runs; a failure ends with status 1.
  try {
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
        // --batch must be the last argument: `call --batch x` is refused.
        if (i + 1 != args.size()) return usage_error("call --batch takes no other argument");
        return checked_output(cli::run_batch(data_dir, std::cin, std::cout));
      }
      // At most a command and one JSON argument remain: for `call ping {}` i is 1 and 3 is not
      // below 3, so it passes; one more argument fails.
      if (i + 2 < args.size()) return usage_error("call takes a command and one JSON argument");
      std::optional<std::string> json;
      if (i + 1 < args.size()) json = args[i + 1];
      return checked_output(cli::run_call(data_dir, args[i], json, std::cout, std::cerr));
    }
    case Mode::Window:
      break;
  }
#if BRIVEL_DESKTOP
  // The full argv, program name included, goes to the window module with the resolved directory
  // and the automation flag.
  return run_window_module({data_dir, automation, std::vector<std::string>(argv, argv + argc)});
#else
  std::fprintf(stderr, "brivel: this build has no desktop window; use --headless or call\n");
  return 2;
#endif
}
