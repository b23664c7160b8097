// The window module's one exported symbol: the program finds it after loading the module
// (platform/window_module.hpp).

#include "platform/desktop/app.hpp"

extern "C" __attribute__((visibility("default"))) int brivel_window_main(
    const brivel::desktop::DesktopOptions* options) {
  return brivel::desktop::run_desktop(*options);
}
