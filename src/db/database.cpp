#include "db/database.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <system_error>

#include "db/errors.hpp"
#include "db/migrations/migrations.hpp"
#include "lib/log.hpp"
#include "lib/paths.hpp"
#include "lib/stopwatch.hpp"

namespace brivel::db {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 5000;

std::string file_label(const fs::path& path) {
  std::string name = path.filename().string();
  return name.empty() ? std::string("database") : name;
}

// SQLite opens a file it may not write to read-only, without a word, and every start writes
// (the migration's gate, the rollover): each command failed with "attempt to write a readonly
// database", or could not even read, lacking the shared-memory file WAL needs beside the
// database. The user is told what to change instead.
void refuse_read_only(const fs::path& path) {
  require_writable_data_dir(path.has_parent_path() ? path.parent_path() : fs::path("."));
  if (!may_write(path)) {
    throw AppError::io("El archivo de datos es de solo lectura: " + path.string() +
                       ". Brivel necesita poder escribir en él.");
  }
}

}  // namespace

void configure(SQLite::Database& db) {
  db.exec("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs));
  refuse_newer_schema(db);
  db.exec("PRAGMA journal_mode = WAL");
  db.exec("PRAGMA foreign_keys = ON");
  db.exec("PRAGMA synchronous = NORMAL");
}

Opened open(const fs::path& path) {
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  if (path.has_parent_path()) create_private_directory(path.parent_path());
  refuse_read_only(path);

  Opened out;
  try {
    Stopwatch open_timer;
    out.connection =
        std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                     SQLite::OPEN_URI | SQLITE_OPEN_NOMUTEX);
    sqlite3_extended_result_codes(out.connection->getHandle(), 1);
    if (!existed) {
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::replace, ec);
      if (ec) throw map_io_error(ec);
    }
    configure(*out.connection);
    out.open_ms = open_timer.elapsed_ms();

    Stopwatch migrate_timer;
    migrate(*out.connection);
    out.migrate_ms = migrate_timer.elapsed_ms();
  } catch (const SQLite::Exception& e) {
    throw map_error(e);
  }

  log::info("brivel_lib::db", "database ready",
            {{"file", file_label(path)},
             {"open_ms", out.open_ms},
             {"migrate_ms", out.migrate_ms},
             {"schema_version", supported_version()}});
  return out;
}

}  // namespace brivel::db
