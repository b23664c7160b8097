/*
 * Turns SQLite exceptions and file-system errors into AppError codes, and gives a short text for
 * whatever exception is being handled.
 */
#include "db/errors.hpp"

#include <sqlite3.h>

#include <exception>
#include <new>

namespace brivel::db {

AppError map_error(const SQLite::Exception& e) {
  int extended = e.getExtendedErrorCode();
  if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE) {
    return {ErrorCode::Conflict, "unique constraint violation"};
  }
  // The low byte of an extended code is its primary code, so CHECK, NOT NULL, foreign key and
  // other constraint kinds all land here.
  if ((extended & 0xff) == SQLITE_CONSTRAINT) return {ErrorCode::Validation, e.what()};
  return AppError::db(e.what());
}

std::string failure_text() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

AppError record_not_found() { return AppError::not_found("record not found"); }

AppError map_io_error(const std::error_code& ec) { return AppError::io(ec.message()); }

}  // namespace brivel::db
