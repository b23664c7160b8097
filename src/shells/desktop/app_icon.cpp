#include "shells/desktop/app_icon.hpp"

#include <gtk/gtk.h>

#include <string>

#include "lib/config.hpp"
#include "lib/log.hpp"
#include "shells/desktop/gobject_ptr.hpp"

namespace brivel::desktop {

void use_app_icon() {
  const std::string name(config::kBundleId);
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name.c_str())) {
    gtk_window_set_default_icon_name(name.c_str());
    return;
  }
  const std::span<const unsigned char> png = app_icon_png();
  GError* raw = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", &raw));
  if (loader) {
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw);
    // Closed in any case: a loader must be closed before it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw : nullptr);
    if (written && closed) {
      // The pixbuf belongs to the loader; GTK keeps a reference of its own.
      gtk_window_set_default_icon(gdk_pixbuf_loader_get_pixbuf(loader.get()));
      return;
    }
  }
  GErrorPtr error(raw);
  log::warn("brivel_lib::platform::desktop", "the built-in icon could not be drawn",
            {{"error", error ? error->message : "unknown error"}});
}

}  // namespace brivel::desktop
