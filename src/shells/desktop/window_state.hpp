// The window's size and maximised state as remembered between runs: the text of the state file
// and the rules that fit a remembered size to the screen. No GTK, no file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/config.hpp"

namespace brivel::desktop {

struct WindowSize {
  int width = 0;
  int height = 0;

  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct WindowState {
  // The size of the window when it is not maximised; the first start's is the configured one.
  WindowSize size{config::kWindowWidth, config::kWindowHeight};
  bool maximized = false;

  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The state file's text, {"width":W,"height":H,"maximized":B}: nothing when it is damaged (not
// that JSON object, a size that is not an integer, a state that is not a boolean). Unknown keys
// are ignored; integers beyond the int range are saturated and left to fit_window_state.
std::optional<WindowState> parse_window_state(std::string_view text);

// The text parse_window_state reads back, with a final newline.
std::string window_state_text(const WindowState& state);

// `state` with its size at least the minimum window size (900 × 600) and at most `screen` (the
// work area of the monitor the window opens on) when one is known; the minimum wins on a screen
// smaller than it, since the window cannot be made smaller anyway.
WindowState fit_window_state(WindowState state, std::optional<WindowSize> screen);

}  // namespace brivel::desktop
