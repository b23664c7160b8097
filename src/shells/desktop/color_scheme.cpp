/*
 * Keeps GTK's prefer-dark setting in step with the desktop portal's colour scheme. At start it
 * records GTK's own value, subscribes to SettingChanged, then calls ReadAll without waiting for
 * the answer. Both paths decode through portal_settings and end in apply. The shared Follower
 * holds the start value, used whenever the desktop states no preference. It also records whether a
 * change signal has already arrived, so a late ReadAll answer cannot overwrite it.
 */
#include "shells/desktop/color_scheme.hpp"

#include <gtk/gtk.h>

#include <string>

#include "lib/log.hpp"
#include "shells/desktop/gobject_ptr.hpp"
#include "shells/desktop/portal_settings.hpp"

namespace brivel::desktop {
namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::desktop";

// Main thread only, for the life of the process.
struct Follower {
  // GTK's value before any portal answer, put back when the desktop reports no preference.
  gboolean dark_at_start = FALSE;
  // A change seen before the first answer arrived is newer than that answer.
  bool changed = false;
};

Follower& follower() {
  static Follower instance;
  return instance;
}

const char* scheme_word(ColorScheme scheme) {
  switch (scheme) {
    case ColorScheme::Dark:
      return "dark";
    case ColorScheme::Light:
      return "light";
    case ColorScheme::NoPreference:
      break;
  }
  return "none";
}

void apply(ColorScheme scheme) {
  const gboolean dark = scheme == ColorScheme::Dark    ? TRUE
                        : scheme == ColorScheme::Light ? FALSE
                                                       : follower().dark_at_start;
  GtkSettings* settings = gtk_settings_get_default();
  gboolean current = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
  // Writes only when the value differs, so a repeated answer leaves GTK's setting untouched.
  if (current != dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
  log::debug(kLogTarget, "desktop colour scheme", {{"scheme", scheme_word(scheme)}});
}

void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer) {
  const auto scheme = color_scheme_from_setting_changed(parameters);
  if (!scheme) return;
  // Records that a fresh value arrived, which makes on_read_all drop its answer if it comes later.
  follower().changed = true;
  apply(*scheme);
}

void on_read_all(GObject* source, GAsyncResult* result, gpointer) {
  GError* raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error);
  GErrorPtr error(raw_error);
  if (reply == nullptr) {
    // No portal on this desktop (or one without settings): the GTK theme decides, as before.
    log::debug(kLogTarget, "no desktop colour scheme", {{"error", error ? error->message : ""}});
    return;
  }
  const auto scheme = color_scheme_from_read_all(reply);
  g_variant_unref(reply);
  // Applies the ReadAll answer only when no SettingChanged signal came first, since the signal's
  // value is newer.
  if (scheme && !follower().changed) apply(*scheme);
}

}  // namespace

void follow_desktop_color_scheme(GDBusConnection* bus) {
  if (bus == nullptr) return;
  // Read before subscribing, so the no-preference case in apply has GTK's original value to
  // restore.
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               &follower().dark_at_start, nullptr);
  // Subscribing before the ReadAll call means a change made while the answer is pending is still
  // seen.
  g_dbus_connection_signal_subscribe(
      bus, kPortalBusName, kPortalSettingsInterface, "SettingChanged", kPortalObjectPath,
      kAppearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
  const gchar* namespaces[] = {kAppearanceNamespace, nullptr};
  g_dbus_connection_call(bus, kPortalBusName, kPortalObjectPath, kPortalSettingsInterface,
                         "ReadAll", g_variant_new("(^as)", namespaces),
                         G_VARIANT_TYPE("(a{sa{sv}})"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         on_read_all, nullptr);
}

}  // namespace brivel::desktop
