/*
 * Checks how a color scheme is read from portal settings data in three shapes: a bare value, the
 * reply to a read-all call, and the parameters of a setting-changed signal. Each case parses
 * GVariant text into a Parsed holder and hands its pointer to the function under test. The result
 * goes through word, which keeps an absent result ("absent") apart from a present NoPreference
 * ("none").
 */
#include "shells/desktop/portal_settings.hpp"

#include <string>

#include <gtest/gtest.h>

namespace brivel::desktop {
namespace {

// A variant from its text form; the test owns it.
struct Parsed {
  // A null type lets g_variant_parse take the type from the text itself, while a type string
  // forces it. A parse error records a test failure and leaves value null, so the remaining cases
  // still run.
  explicit Parsed(const char* type, const char* text) {
    GError* error = nullptr;
    value = g_variant_parse(type ? G_VARIANT_TYPE(type) : nullptr, text, nullptr, nullptr, &error);
    if (error != nullptr) {
      ADD_FAILURE() << text << ": " << error->message;
      g_error_free(error);
    }
    // Sinking the floating reference gives the holder one owned reference, which the destructor's
    // single unref balances.
    if (value != nullptr) g_variant_ref_sink(value);
  }
  ~Parsed() {
    if (value != nullptr) g_variant_unref(value);
  }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  GVariant* value = nullptr;
};

const char* word(std::optional<ColorScheme> scheme) {
  if (!scheme) return "absent";
  switch (*scheme) {
    case ColorScheme::Dark:
      return "dark";
    case ColorScheme::Light:
      return "light";
    // NoPreference breaks out of the switch so it shares the final "none" with any value the
    // switch does not name.
    case ColorScheme::NoPreference:
      break;
  }
  return "none";
}

// Only integer 1 and 2 count: uint32 or int32 1 gives dark and 2 gives light, while 0, 3 and -1
// give none. A value boxed in one or two variants is still read, but five levels are not. Strings,
// booleans, uint64 and a null pointer give none, never absent.
TEST(PortalSettingsTest, ValuesOfTheColorScheme) {
  struct Case {
    const char* text;
    const char* scheme;
  };
  const Case cases[] = {
      {"uint32 0", "none"},
      {"uint32 1", "dark"},
      {"uint32 2", "light"},
      {"uint32 3", "none"},
      {"int32 1", "dark"},
      {"int32 2", "light"},
      {"int32 -1", "none"},
      {"<uint32 1>", "dark"},
      {"<<uint32 2>>", "light"},
      {"'dark'", "none"},
      {"true", "none"},
      {"uint64 1", "none"},
      {"<<<<<uint32 1>>>>>", "none"},
  };
  for (const Case& c : cases) {
    // With no type given, annotations such as uint32 or int32 and the angle-bracket boxing decide
    // the variant's type.
    Parsed value(nullptr, c.text);
    EXPECT_STREQ(word(color_scheme_from_value(value.value)), c.scheme) << c.text;
  }
  EXPECT_STREQ(word(color_scheme_from_value(nullptr)), "none");
}

// Only 'color-scheme' inside 'org.freedesktop.appearance' is read, and other keys beside it are
// skipped. A missing key, a missing namespace or an empty dictionary gives absent, while a stored
// 0 gives none.
TEST(PortalSettingsTest, TheAnswerOfReadAll) {
  struct Case {
    const char* text;
    const char* scheme;
  };
  const Case cases[] = {
      {"({'org.freedesktop.appearance': {'color-scheme': <uint32 1>}},)", "dark"},
      {"({'org.freedesktop.appearance': {'accent-color': <(0.1, 0.2, 0.3)>, "
       "'color-scheme': <uint32 2>, 'contrast': <uint32 0>}},)",
       "light"},
      {"({'org.freedesktop.appearance': {'color-scheme': <uint32 0>}},)", "none"},
      {"({'org.freedesktop.appearance': {'contrast': <uint32 1>}},)", "absent"},
      {"({'org.gnome.desktop.interface': {'color-scheme': <uint32 1>}},)", "absent"},
      {"(@a{sa{sv}} {},)", "absent"},
  };
  for (const Case& c : cases) {
    Parsed reply("(a{sa{sv}})", c.text);
    EXPECT_STREQ(word(color_scheme_from_read_all(reply.value)), c.scheme) << c.text;
  }
  // A reply of any other type, or no reply at all, gives absent.
  Parsed other("(v)", "(<uint32 1>,)");
  EXPECT_STREQ(word(color_scheme_from_read_all(other.value)), "absent");
  EXPECT_STREQ(word(color_scheme_from_read_all(nullptr)), "absent");
}

// The parameters are (namespace, key, value), and only the appearance namespace with the
// color-scheme key yields a scheme.
TEST(PortalSettingsTest, TheSettingChangedSignal) {
  struct Case {
    const char* text;
    const char* scheme;
  };
  const Case cases[] = {
      {"('org.freedesktop.appearance', 'color-scheme', <uint32 1>)", "dark"},
      {"('org.freedesktop.appearance', 'color-scheme', <uint32 2>)", "light"},
      {"('org.freedesktop.appearance', 'color-scheme', <uint32 0>)", "none"},
      {"('org.freedesktop.appearance', 'contrast', <uint32 1>)", "absent"},
      {"('org.gnome.desktop.interface', 'color-scheme', <uint32 1>)", "absent"},
  };
  for (const Case& c : cases) {
    Parsed parameters("(ssv)", c.text);
    EXPECT_STREQ(word(color_scheme_from_setting_changed(parameters.value)), c.scheme) << c.text;
  }
  // A tuple without the value part is not read as a change.
  Parsed other("(ss)", "('org.freedesktop.appearance', 'color-scheme')");
  EXPECT_STREQ(word(color_scheme_from_setting_changed(other.value)), "absent");
}

}  // namespace
}  // namespace brivel::desktop
