#pragma once

#include <filesystem>
#include <memory>

#include <SQLiteCpp/Database.h>

namespace brivel::db {

struct Opened {
  std::unique_ptr<SQLite::Database> connection;
  double open_ms = 0;     // opening plus configuration
  double migrate_ms = 0;  // the migration step
};

// Opens the database at `path`: creates a missing parent directory (mode 0700) and a missing
// file (mode 0600) while leaving existing modes alone, configures and migrates the connection and
// logs "database ready". Every failure is an AppError (io for the directory, the mapped database
// error otherwise); a file newer than this build is refused untouched. A folder or file the
// program may not write to is refused before SQLite opens it, with "La carpeta de datos es de
// solo lectura: DIR. ..." (or "El archivo de datos es de solo lectura: FILE. ...").
Opened open(const std::filesystem::path& path);

// Prepares a newly opened connection, outside any transaction and in this order: a 5000 ms busy
// timeout (first, so that every later step waits for another connection's lock instead of
// failing at once), the refusal of a file newer than this build (before anything of it changes),
// WAL journal, foreign keys, synchronous NORMAL.
void configure(SQLite::Database& db);

}  // namespace brivel::db
