#pragma once

#include <system_error>

#include <SQLiteCpp/Exception.h>

#include "base/app_error.hpp"

namespace brivel::db {

// The one mapping from database failures to AppError:
//   primary key (1555) or unique (2067) violation -> conflict "unique constraint violation";
//   any other constraint violation                -> validation, the engine's text;
//   anything else                                 -> db, the engine's text.
AppError map_error(const SQLite::Exception& e);

// A query that must return one row returned none.
AppError record_not_found();

// A file-system or operating-system failure: code io with the system's text.
AppError map_io_error(const std::error_code& ec);

}  // namespace brivel::db
