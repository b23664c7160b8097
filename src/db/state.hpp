#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include <SQLiteCpp/Database.h>

#include "base/app_error.hpp"
#include "db/errors.hpp"

namespace brivel {

// The one application connection behind one lock.
//
// `with` runs a piece of database work while holding the lock. AppError and database errors pass
// through (database errors mapped to AppError). Any other exception escaping the work (a bug,
// bad_alloc) poisons the lock: from then on every caller gets the "database unavailable" error
// until the process restarts. Never call `with` from inside `with`, and never sleep, emit events or
// touch the network inside it.
class SharedDatabase {
 public:
  explicit SharedDatabase(std::unique_ptr<SQLite::Database> connection)
      : connection_(std::move(connection)) {}

  template <class F>
  std::invoke_result_t<F, SQLite::Database&> with(F&& work) {
    std::lock_guard lock(mutex_);
    if (poisoned_) throw AppError::database_unavailable();
    return db::at_boundary([&]() -> decltype(auto) { return std::forward<F>(work)(*connection_); },
                           [this] { poisoned_ = true; });
  }

  bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;                         // guarded by mutex_
  std::unique_ptr<SQLite::Database> connection_;  // guarded by mutex_
};

// Application state, registered once with the shell. Paths are constant after construction.
struct AppState {
  AppState(std::filesystem::path dir, std::filesystem::path path,
           std::unique_ptr<SQLite::Database> connection)
      : data_dir(std::move(dir)), db_path(std::move(path)), db(std::move(connection)) {}

  const std::filesystem::path data_dir;
  const std::filesystem::path db_path;
  SharedDatabase db;
};

}  // namespace brivel
