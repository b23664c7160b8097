#include "shells/desktop/window_memory.hpp"

#include <exception>
#include <string>

#include "lib/log.hpp"
#include "shells/desktop/window_state.hpp"
#include "shells/desktop/window_state_file.hpp"

namespace brivel::desktop {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::desktop";
// Long enough for a resize by dragging to end before anything is written.
constexpr guint kSaveDelayMs = 500;

// Lives as long as the window; main thread.
struct Memory {
  std::optional<fs::path> file;
  WindowState saved;    // what the file holds (or the defaults it stands for)
  WindowState current;  // what the window is now
  guint timer = 0;
};

// The work area of the monitor a new window opens on, when there is one.
std::optional<WindowSize> screen_size(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return WindowSize{area.width, area.height};
}

void save(Memory& memory) {
  if (memory.timer != 0) {
    g_source_remove(memory.timer);
    memory.timer = 0;
  }
  if (!memory.file || memory.current == memory.saved) return;
  try {
    save_window_state(*memory.file, memory.current);
    memory.saved = memory.current;
  } catch (const std::exception& e) {
    log::warn(kLogTarget, "window state not saved", {{"error", e.what()}});
  }
}

gboolean on_save_due(gpointer data) {
  auto& memory = *static_cast<Memory*>(data);
  memory.timer = 0;
  save(memory);
  return G_SOURCE_REMOVE;
}

void changed(Memory& memory) {
  if (!memory.file || memory.current == memory.saved) return;
  if (memory.timer != 0) g_source_remove(memory.timer);
  memory.timer = g_timeout_add(kSaveDelayMs, on_save_due, &memory);
}

// The size is taken only while the window is neither maximised nor fullscreen nor tiled, so the
// size it comes back to from a maximised state is the one remembered.
void on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer data) {
  auto& memory = *static_cast<Memory*>(data);
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (surface == nullptr) return;
  const GdkWindowState state = gdk_window_get_state(surface);
  constexpr auto kNotFree = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                            GDK_WINDOW_STATE_TILED | GDK_WINDOW_STATE_WITHDRAWN;
  if ((state & kNotFree) != 0) return;
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  if (width <= 0 || height <= 0) return;
  memory.current.size = {width, height};
  changed(memory);
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& memory = *static_cast<Memory*>(data);
  if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
    memory.current.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    changed(memory);
  }
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* memory = static_cast<Memory*>(data);
  save(*memory);
  delete memory;
}

}  // namespace

void remember_window_state(GtkWindow* window, const std::optional<fs::path>& file) {
  auto* memory = new Memory{file, {}, {}, 0};
  if (file) memory->saved = load_window_state(*file);
  const WindowState fitted = fit_window_state(memory->saved, screen_size(window));
  memory->current = fitted;
  gtk_window_set_default_size(window, fitted.size.width, fitted.size.height);
  if (fitted.maximized) gtk_window_maximize(window);
  g_signal_connect(window, "size-allocate", G_CALLBACK(on_size_allocate), memory);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), memory);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), memory);
}

}  // namespace brivel::desktop
