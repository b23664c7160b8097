#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <SQLiteCpp/Database.h>

namespace brivel::db {

// One step of the schema history: the SQL that brings version - 1 to `version`.
struct Migration {
  std::int64_t version;
  std::string_view sql;
};

// Strictly increasing versions; the last one is the supported version.
std::span<const Migration> migrations();

std::int64_t supported_version();

// Reads the file's schema version and throws the db error "database schema version N is newer
// than the supported version M" when it is newer than this build; changes nothing. Returns it.
std::int64_t refuse_newer_schema(SQLite::Database& db);

// Brings the configured connection to the supported version, one transaction per entry with
// user_version written inside it, so a crash leaves either the old or the new schema. Each takes
// the write lock when it begins and reads the version again under it, so programs opening a new
// file at the same time apply each entry once. A file newer than the supported version is
// refused and left untouched.
void migrate(SQLite::Database& db);

}  // namespace brivel::db
