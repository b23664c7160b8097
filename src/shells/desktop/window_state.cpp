/*
 * Converts the remembered window state to and from its JSON text, and clamps a remembered size to
 * a screen. Parsing never throws: the non-throwing nlohmann parse gives a discarded value on bad
 * text, which fails the object check, and each required field's type is checked before it is read.
 * ordered_json keeps insertion order, so the saved text always lists width, height and maximized
 * in that order.
 */
#include "shells/desktop/window_state.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace brivel::desktop {
namespace {

using json = nlohmann::ordered_json;

// Gives the field as an int, saturated: 5000000000 becomes INT_MAX and anything below INT_MIN
// becomes INT_MIN. Unsigned is tested first so a value above the int64 range is read as uint64 and
// capped, not read as int64. A float, string or absent key gives nothing.
std::optional<int> integer_field(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  constexpr auto kMin = std::numeric_limits<int>::min();
  constexpr auto kMax = std::numeric_limits<int>::max();
  if (found->is_number_unsigned()) {
    return static_cast<int>(std::min<std::uint64_t>(found->get<std::uint64_t>(), kMax));
  }
  if (found->is_number_integer()) {
    return static_cast<int>(std::clamp<std::int64_t>(found->get<std::int64_t>(), kMin, kMax));
  }
  return std::nullopt;
}

}  // namespace

std::optional<WindowState> parse_window_state(std::string_view text) {
  const json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;
  const auto width = integer_field(parsed, "width");
  const auto height = integer_field(parsed, "height");
  const auto maximized = parsed.find("maximized");
  if (!width || !height || maximized == parsed.end() || !maximized->is_boolean()) {
    return std::nullopt;
  }
  return WindowState{{*width, *height}, maximized->get<bool>()};
}

std::string window_state_text(const WindowState& state) {
  json out = json::object();
  out["width"] = state.size.width;
  out["height"] = state.size.height;
  out["maximized"] = state.maximized;
  return out.dump() + "\n";
}

// Each side is capped by the screen first and raised to the minimum last. With a 1280×720 work
// area, a remembered width of 2000 becomes 1280, and a height below the minimum is raised to the
// minimum even though that is the smaller bound.
WindowState fit_window_state(WindowState state, std::optional<WindowSize> screen) {
  const auto fit = [](int value, int minimum, std::optional<int> maximum) {
    if (maximum) value = std::min(value, *maximum);
    return std::max(value, minimum);
  };
  state.size.width = fit(state.size.width, config::kWindowMinWidth,
                         screen ? std::optional(screen->width) : std::nullopt);
  state.size.height = fit(state.size.height, config::kWindowMinHeight,
                          screen ? std::optional(screen->height) : std::nullopt);
  return state;
}

}  // namespace brivel::desktop
