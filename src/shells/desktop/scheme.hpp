// Serving the embedded front end to the web view from the application's own URI scheme, and
// keeping the view on it.
#pragma once

#include <webkit2/webkit2.h>

#include "shells/desktop/assets.hpp"

namespace brivel::desktop {

// Registers the scheme on `context` as secure and CORS-enabled (module scripts need both) and
// answers its requests from the embedded files with their MIME type and the policy above; an
// unknown path or another host gets 404. Main thread, before the first view is created.
void register_app_scheme(WebKitWebContext* context);

// Refuses every navigation that leaves the application's origin and every new window (the
// application has one). Main thread.
void keep_view_in_app(WebKitWebView* view);

}  // namespace brivel::desktop
