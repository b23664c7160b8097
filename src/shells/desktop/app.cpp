#include "shells/desktop/app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/setup.hpp"
#include "lib/app_handle.hpp"
#include "lib/clock.hpp"
#include "lib/config.hpp"
#include "lib/instance_lock.hpp"
#include "lib/log.hpp"
#include "lib/paths.hpp"
#include "notify/day_tick.hpp"
#include "shells/desktop/app_icon.hpp"
#include "shells/desktop/application_id.hpp"
#include "shells/desktop/assets.hpp"
#include "shells/desktop/bridge.hpp"
#include "shells/desktop/color_scheme.hpp"
#include "shells/desktop/gobject_ptr.hpp"
#include "shells/desktop/main_thread.hpp"
#include "shells/desktop/scheme.hpp"
#include "shells/desktop/window_memory.hpp"
#include "shells/desktop/window_state_file.hpp"
#include "shells/desktop/worker_pool.hpp"

namespace brivel::desktop {
namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::desktop";
// The name WebKitWebDriver clients ask for as browserName.
constexpr const char* kAutomationName = "brivel";
// Enough for the three async commands to overlap without queueing behind each other often.
constexpr std::size_t kWorkerThreads = 2;

[[noreturn]] void end_process(int code) {
  // Nothing is joined: the background threads end with the process.
  std::fflush(nullptr);
  std::_Exit(code);
}

// The window "main" and its web view, as the backend's AppHandle.
//
// Constant after construction: options_, clock_, pool_, bridge_, the web context and the
// content manager. window_ and view_ are touched on the main thread only and become null when
// the window is destroyed; window_open_ mirrors that for the other threads.
class DesktopApp final : public AppHandle {
 public:
  DesktopApp(const DesktopOptions& options, GtkApplication* application)
      : options_(options),
        application_(application),
        pool_(kWorkerThreads),
        bridge_(BridgeServices{*this, clock_, pool_,
                               [this] { return window_ ? GTK_WINDOW(window_) : nullptr; },
                               options.argv}) {}

  // Callable from any thread. Refused once the window is gone; delivery itself happens on the
  // main thread, in the order of the calls from each thread.
  void emit(std::string_view event, const Json& payload) override {
    if (!window_open_.load()) throw std::runtime_error("the window is closed");
    run_on_main([this, name = std::string(event), payload] {
      if (view_ == nullptr) {
        log::warn("brivel_lib::commands::events", "no se pudo emitir el evento",
                  {{"event", name}, {"error", "the window is closed"}});
        return;
      }
      deliver_event(view_, name, payload);
    });
  }

  bool has_window(std::string_view label) const override {
    return label == config::kWindowLabel && window_open_.load();
  }

  // Builds the web context, the view and the window, and shows it. Main thread.
  void open() {
    std::string web_data = (options_.data_dir / "webview").string();
    std::string web_cache = (options_.data_dir / "webview" / "cache").string();
    auto data_manager =
        adopt(webkit_website_data_manager_new("base-data-directory", web_data.c_str(),
                                              "base-cache-directory", web_cache.c_str(), nullptr));
    context_ = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // One local page: no back-forward or page cache worth its memory.
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The interface is Spanish whatever the session's locale: date and time fields too.
    const gchar* const languages[] = {"es-ES", nullptr};
    webkit_web_context_set_preferred_languages(context_.get(), languages);
    register_app_scheme(context_.get());
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(context_.get(), TRUE);
      g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started),
                       this);
    }

    content_ = adopt(webkit_user_content_manager_new());
    bridge_.install(content_.get());

    // Software rendering starts faster and keeps the web process smaller; the page is a plain
    // document with no use for the GPU.
    auto settings = adopt(webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
        "enable-write-console-messages-to-stdout", TRUE, "enable-developer-extras", FALSE,
        "enable-back-forward-navigation-gestures", FALSE, nullptr));

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                         "user-content-manager", content_.get(), "settings",
                                         settings.get(), "is-controlled-by-automation",
                                         options_.automation ? TRUE : FALSE, nullptr));
    keep_view_in_app(view_);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     nullptr);
    // Loading starts the web process; started before the window is built and shown, it gets
    // going while GTK and then setup do their work.
    webkit_web_view_load_uri(view_, std::string(kStartPage).c_str());
    // Asked now, answered from the main loop while the page loads.
    follow_desktop_color_scheme(g_application_get_dbus_connection(G_APPLICATION(application_)));

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, std::string(config::kWindowTitle).c_str());
    gtk_window_set_role(window, std::string(config::kWindowLabel).c_str());
    std::optional<std::filesystem::path> state_file;
    if (auto state_dir = resolve_state_dir()) state_file = *state_dir / kWindowStateFile;
    remember_window_state(window, state_file);
    GdkGeometry hints{};
    hints.min_width = config::kWindowMinWidth;
    hints.min_height = config::kWindowMinHeight;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_application_add_window(application_, window);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroyed), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
    gtk_widget_show_all(window_);
    window_open_.store(true);
  }

  // Runs setup once the page has started loading (open). Main thread, before the main loop
  // runs: the page reaches the bridge only through the loop, so every command finds setup done,
  // while the web process starts in parallel with the database.
  void start() {
    try {
      setup(*this, clock_, options_.data_dir);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "failed to set up Brivel: %s\n", e.what());
      end_process(1);
    }
  }

  // A later start on the same data directory handed over to this one: its window comes to the
  // front. Main thread.
  void present() {
    if (window_ != nullptr) gtk_window_present(GTK_WINDOW(window_));
  }

 private:
  static void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<DesktopApp*>(data);
    self->window_open_.store(false);
    self->view_ = nullptr;
    self->window_ = nullptr;
    g_application_quit(G_APPLICATION(self->application_));
  }

  // The page asked to close (window.close(), or WebKitWebDriver ending its session).
  static void on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<DesktopApp*>(data);
    if (self->window_ != nullptr) gtk_widget_destroy(self->window_);
  }

  static void on_active_changed(GObject* window, GParamSpec*, gpointer data) {
    if (!gtk_window_is_active(GTK_WINDOW(window))) return;
    auto* self = static_cast<DesktopApp*>(data);
    try {
      run_focus_day_check(*self, self->clock_);
    } catch (const std::exception& e) {
      log::warn("brivel_lib::notify::day_tick", "focus day tick failed", {{"error", e.what()}});
    }
  }

  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer) {
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded memory limit"
                                                                           : "terminated by API";
    log::warn(kLogTarget, "web process ended", {{"reason", why}});
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data) {
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(std::string(config::kVersion).c_str(), "%u.%u.%u", &major, &minor, &micro);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kAutomationName);
    webkit_application_info_set_version(info, static_cast<guint64>(major),
                                        static_cast<guint64>(minor), static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
    log::info(kLogTarget, "automation session started",
              {{"session", webkit_automation_session_get_id(session)}});
  }

  // The driver's new browsing context is the one window there is.
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<DesktopApp*>(data)->view_;
  }

  const DesktopOptions options_;
  GtkApplication* const application_;
  SystemClock clock_;
  WorkerPool pool_;
  Bridge bridge_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWidget* window_ = nullptr;    // main thread; owned by GTK as a toplevel
  WebKitWebView* view_ = nullptr;  // main thread; owned by window_
  std::atomic<bool> window_open_{false};
};

// The application's id for `data_dir`, compared with the default data directory, both made
// canonical.
std::string application_id_for(const std::filesystem::path& data_dir) {
  const auto canonical = [](const std::filesystem::path& path) {
    std::error_code ec;
    auto made = std::filesystem::weakly_canonical(path, ec);
    return ec ? path.lexically_normal().string() : made.string();
  };
  std::optional<std::string> default_dir;
  try {
    default_dir = canonical(resolve_data_dir(std::nullopt));
  } catch (const std::exception&) {
    // No default directory: every directory is one of its own.
  }
  return application_id(canonical(data_dir), default_dir);
}

struct Instance {
  const DesktopOptions* options = nullptr;
  DesktopApp* app = nullptr;
};

// Runs in the first instance only: at its start, and again whenever a later start hands over.
void on_activate(GtkApplication* application, gpointer data) {
  auto& instance = *static_cast<Instance*>(data);
  if (instance.app != nullptr) {
    instance.app->present();
    return;
  }
  // Held until the process ends: --headless on the same data directory would run the background
  // work a second time. Taken before anything starts.
  static InstanceLock lock;
  try {
    lock = acquire_instance_lock(instance.options->data_dir, Runner::Window);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed to set up Brivel: %s\n", e.what());
    end_process(1);
  }
  // Lives until the process ends: the background threads and the worker pool hold on to it.
  instance.app = new DesktopApp(*instance.options, application);
  instance.app->open();
  instance.app->start();
}

}  // namespace

int run_desktop(const DesktopOptions& options) {
  g_set_prgname(kAutomationName);
  g_set_application_name(std::string(config::kProductName).c_str());
  // The window draws in software (the web view's hardware acceleration is off), so neither GDK
  // nor the web view's way of taking frames from the web process as GPU buffers is of any use.
  // Left on, both probe the system's GL driver while the window opens (with a software driver, a
  // compiler library of a hundred megabytes loaded and relocated) before the web processes are
  // started, and the probe stays in memory. The web processes inherit the settings; values the
  // user set stay.
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "failed to run the Brivel application: cannot open the display\n");
    return 1;
  }
  // The class of WM_CLASS is the desktop entry's StartupWMClass, so that window switchers and
  // docks group the window with the menu entry and show its icon. After GTK's start-up, which
  // sets the class from the program name.
  gdk_set_program_class(std::string(config::kBundleId).c_str());
  use_app_icon();
  // One instance per data directory, through the session bus: a later start registers the same
  // name, finds it taken, asks the first instance to activate (its window comes to the front)
  // and ends with status 0. Without a session bus every start is a first one.
  GtkApplication* application = gtk_application_new(application_id_for(options.data_dir).c_str(),
                                                    G_APPLICATION_DEFAULT_FLAGS);
  static Instance instance;
  instance.options = &options;
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &instance);
  const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  end_process(status);
}

}  // namespace brivel::desktop
