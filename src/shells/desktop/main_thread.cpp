/*
 * Moves the std::function onto the heap for the default GLib main context; run_once calls it once,
 * and destroy deletes it afterwards, or if the source never runs.
 */
#include "shells/desktop/main_thread.hpp"

#include <glib.h>

#include <utility>

namespace brivel::desktop {
namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void run_on_main(std::function<void()> work) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once,
                             new std::function<void()>(std::move(work)), destroy);
}

}  // namespace brivel::desktop
