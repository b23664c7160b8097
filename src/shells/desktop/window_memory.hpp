// The window opens at the size and maximised state it had when it was last closed, fitted to the
// screen, and remembers them again while it is used.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

namespace brivel::desktop {

// Gives `window` (built, not yet shown) its remembered size and maximised state from `file`
// (the defaults when there is none), then follows its changes: a change is written a moment
// after the last one (so a resize by dragging writes once) and at the latest when the window is
// destroyed. Nothing is written while nothing changed. Without a file (no state directory) the
// window opens at the default size, fitted to the screen, and nothing is remembered. Main thread.
void remember_window_state(GtkWindow* window, const std::optional<std::filesystem::path>& file);

}  // namespace brivel::desktop
