// The file the window's size and maximised state are remembered in, between runs:
// STATE_DIR/window.json (STATE_DIR from resolve_state_dir). No GTK.
#pragma once

#include <filesystem>

#include "shells/desktop/window_state.hpp"

namespace brivel::desktop {

inline constexpr const char* kWindowStateFile = "window.json";

// The remembered state, not yet fitted to the screen. A missing file (the first start) gives the
// defaults; so does a damaged or unreadable one, with a warning in the log. Temporary files a
// killed writer left beside it are deleted first (remove_stale_temporaries).
WindowState load_window_state(const std::filesystem::path& file);

// Writes the state: the directory is made when missing (mode 0700), then an AtomicFile beside
// the target (".window.json-XXXXXX.tmp", never through a link) is renamed over it, so a reader
// never sees half a file and a link at the target is replaced. Throws AppError (io).
void save_window_state(const std::filesystem::path& file, const WindowState& state);

}  // namespace brivel::desktop
