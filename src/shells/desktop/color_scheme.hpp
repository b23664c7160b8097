// The theme "Sistema" follows the desktop: the page's prefers-color-scheme comes from GTK's
// gtk-application-prefer-dark-theme, which this keeps equal to the desktop portal's colour
// scheme, at start and whenever the user changes it.
#pragma once

#include <gio/gio.h>

namespace brivel::desktop {

// Subscribes to the portal's SettingChanged and asks for the current value without waiting for
// the answer (the portal may have to be started first; the window does not wait for it). A
// preference for dark or light sets the GTK setting; no preference puts back the value GTK had
// at start. Without a portal nothing changes. Main thread, after GTK is initialised; `bus` may be
// null (no session bus), and then nothing happens.
void follow_desktop_color_scheme(GDBusConnection* bus);

}  // namespace brivel::desktop
