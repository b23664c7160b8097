// The application's icon on its windows. Needs GTK.
#pragma once

#include <span>

namespace brivel::desktop {

// The icon of the desktop entry as a 256 px PNG, built into the program so that a window started
// from the build folder, where no icon theme holds it, shows it too. Rendered at build time from
// the icon's SVG.
std::span<const unsigned char> app_icon_png();

// Makes the application's icon the default of every window: the icon theme's
// "com.dalvo.brivel" when it is installed (the window switcher then finds the same icon as the
// menu), else the built-in one. Call on the main thread before the first window is
// shown; a failure leaves GTK's generic icon and is logged.
void use_app_icon();

}  // namespace brivel::desktop
