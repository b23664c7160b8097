#pragma once

#include <filesystem>
#include <memory>

namespace brivel {

class AppHandle;
class Clock;
struct AppState;

struct StartupTimes {
  double open_ms = 0;
  double migrate_ms = 0;
};

// Opens, configures and migrates the database in `data_dir`, logs "application state
// initialized" and registers AppState with `app` (a second registration keeps the first state).
// Throws AppError when the database cannot be opened. Returns the registered state.
std::shared_ptr<AppState> init_state(AppHandle& app, const std::filesystem::path& data_dir,
                                     StartupTimes& times);

// The start-up of a running application (window or headless), on the main thread before any
// command: init_state, then the background work. `app` and `clock` must live until the process
// ends; the threads started here are never joined. Throws AppError on a failed start.
void setup(AppHandle& app, const Clock& clock, const std::filesystem::path& data_dir);

}  // namespace brivel
