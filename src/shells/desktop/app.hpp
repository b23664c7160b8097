// The desktop shell: the one window with the front end in a web view.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brivel::desktop {

struct DesktopOptions {
  std::filesystem::path data_dir;
  // Let WebKitWebDriver drive the window (the driver starts the program with --automation).
  bool automation = false;
  // The program's arguments, argv[0] included; a restart starts it again with them.
  std::vector<std::string> argv;
};

// Opens the window "main", runs setup on the main thread before any command is served, then
// serves the page until the window closes, which ends the process (exit 0) without joining
// any thread. One instance per data directory: when a window already shows it, that window is
// brought to the front and this start ends (exit 0). A failed setup ends it with "failed to set
// up Brivel: CAUSE" (exit 1), also when --headless runs on the data directory; no display ends it
// with "failed to run the Brivel application: CAUSE" (exit 1). Main thread; returns only those
// exit codes.
int run_desktop(const DesktopOptions& options);

}  // namespace brivel::desktop
