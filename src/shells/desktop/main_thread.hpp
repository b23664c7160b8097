// Getting work onto the GTK main thread.
#pragma once

#include <functional>

namespace brivel::desktop {

// Runs `work` on the GTK main thread: at once when called there while the main loop owns its
// context, otherwise from the main loop soon after, in the order of the calls. Callable from any
// thread. `work` must not throw.
void run_on_main(std::function<void()> work);

}  // namespace brivel::desktop
