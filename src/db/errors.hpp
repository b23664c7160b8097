#pragma once

#include <string>
#include <system_error>
#include <utility>

#include <SQLiteCpp/Exception.h>

#include "base/app_error.hpp"

namespace brivel::db {

// The one mapping from database failures to AppError:
//   primary key (1555) or unique (2067) violation -> conflict "unique constraint violation";
//   any other constraint violation                -> validation, the engine's text;
//   anything else                                 -> db, the engine's text.
AppError map_error(const SQLite::Exception& e);

// The error boundary every entry point shares. Runs `work`: an AppError passes through, a
// database error is thrown as its AppError (map_error), and any other exception is handed to
// `on_other`, called inside the handler, which throws what replaces it or returns to let the
// exception go on unchanged.
template <class F, class G>
decltype(auto) at_boundary(F&& work, G&& on_other) {
  try {
    return std::forward<F>(work)();
  } catch (const AppError&) {
    throw;
  } catch (const SQLite::Exception& e) {
    throw map_error(e);
  } catch (...) {
    std::forward<G>(on_other)();
    throw;
  }
}

// Inside a handler: the text of the exception being handled, for a message. "out of memory"
// for std::bad_alloc, what() of any other std::exception, otherwise "unknown failure".
std::string failure_text();

// A query that must return one row returned none.
AppError record_not_found();

// A file-system or operating-system failure: code io with the system's text.
AppError map_io_error(const std::error_code& ec);

}  // namespace brivel::db
