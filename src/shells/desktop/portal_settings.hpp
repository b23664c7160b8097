// The desktop's light or dark preference as the desktop portal publishes it
// (org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance", key "color-scheme":
// 0 no preference, 1 dark, 2 light). Decoding only: GLib's variants, no GTK, no bus.
#pragma once

#include <glib.h>

#include <optional>

namespace brivel::desktop {

enum class ColorScheme { NoPreference, Dark, Light };

inline constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalObjectPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kPortalSettingsInterface = "org.freedesktop.portal.Settings";
inline constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
inline constexpr const char* kColorSchemeKey = "color-scheme";

// A setting's value: an unsigned or signed 32-bit integer, possibly inside variants (the older
// Read method wraps its answer twice). Values other than 1 and 2, and other types, are no
// preference, as the portal's documentation asks.
ColorScheme color_scheme_from_value(GVariant* value);

// The answer of ReadAll(["org.freedesktop.appearance"]), type (a{sa{sv}}): nothing when it holds
// no color-scheme (a portal without the key, an answer of another type).
std::optional<ColorScheme> color_scheme_from_read_all(GVariant* reply);

// The parameters of the SettingChanged signal, (ssv): nothing when another setting changed.
std::optional<ColorScheme> color_scheme_from_setting_changed(GVariant* parameters);

}  // namespace brivel::desktop
