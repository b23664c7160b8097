/*
 * Decodes the portal's colour-scheme value from a ReadAll reply or a SettingChanged signal into
 * ColorScheme. Both extractors end in color_scheme_from_value, which unwraps nested variants and
 * maps the integer.
 */
#include "shells/desktop/portal_settings.hpp"

#include <cstring>

namespace brivel::desktop {

ColorScheme color_scheme_from_value(GVariant* value) {
  if (value == nullptr) return ColorScheme::NoPreference;
  // At most a few levels of wrapping; anything deeper is not a portal's answer.
  GVariant* inner = g_variant_ref(value);
  // Each pass swaps the held reference for the inner one, so exactly one reference remains for the
  // unref below.
  for (int depth = 0; depth < 4 && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT); ++depth) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = unwrapped;
  }
  // Stays 0 for any other type, which maps to NoPreference.
  gint64 number = 0;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    number = g_variant_get_uint32(inner);
  } else if (g_variant_is_of_type(inner, G_VARIANT_TYPE_INT32)) {
    number = g_variant_get_int32(inner);
  }
  g_variant_unref(inner);
  return number == 1   ? ColorScheme::Dark
         : number == 2 ? ColorScheme::Light
                       : ColorScheme::NoPreference;
}

std::optional<ColorScheme> color_scheme_from_read_all(GVariant* reply) {
  if (reply == nullptr || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(a{sa{sv}})"))) {
    return std::nullopt;
  }
  GVariant* namespaces = g_variant_get_child_value(reply, 0);
  GVariant* settings =
      g_variant_lookup_value(namespaces, kAppearanceNamespace, G_VARIANT_TYPE("a{sv}"));
  g_variant_unref(namespaces);
  if (settings == nullptr) return std::nullopt;
  // A null expected type accepts any value type, leaving the type check to
  // color_scheme_from_value.
  GVariant* value = g_variant_lookup_value(settings, kColorSchemeKey, nullptr);
  g_variant_unref(settings);
  if (value == nullptr) return std::nullopt;
  const ColorScheme scheme = color_scheme_from_value(value);
  g_variant_unref(value);
  return scheme;
}

std::optional<ColorScheme> color_scheme_from_setting_changed(GVariant* parameters) {
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
    return std::nullopt;
  }
  const gchar* space = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The &s strings point into parameters and need no free; v returns a new reference, released
  // below.
  g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
  std::optional<ColorScheme> scheme;
  if (std::strcmp(space, kAppearanceNamespace) == 0 && std::strcmp(key, kColorSchemeKey) == 0) {
    scheme = color_scheme_from_value(value);
  }
  g_variant_unref(value);
  return scheme;
}

}  // namespace brivel::desktop
