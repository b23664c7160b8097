/*
 * Keeps the ordered list of schema migrations and applies the missing ones to a connection, with
 * the schema version kept in SQLite's user_version. refuse_newer_schema is both the gate configure
 * runs before anything changes and the recheck migrate runs inside each step's transaction.
 */
#include "db/migrations/migrations.hpp"

#include <array>
#include <string>

#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include "db/errors.hpp"
#include "lib/log.hpp"
#include "lib/stopwatch.hpp"

namespace brivel::db {

extern const std::string_view kMigrationV1;
extern const std::string_view kMigrationV2;

namespace {

constexpr std::string_view kTarget = "brivel_lib::db::migrations";

const std::array<Migration, 2>& list() {
  static const std::array<Migration, 2> entries{{{1, kMigrationV1}, {2, kMigrationV2}}};
  return entries;
}

}  // namespace

std::span<const Migration> migrations() { return list(); }

// The list is strictly increasing, so the last entry holds the highest version; with the two
// entries here that is 2.
std::int64_t supported_version() { return list().back().version; }

std::int64_t refuse_newer_schema(SQLite::Database& db) {
  const std::int64_t current = db.execAndGet("PRAGMA user_version").getInt64();
  const std::int64_t supported = supported_version();
  if (current > supported) {
    throw AppError::db(fmt::format(
        "database schema version {} is newer than the supported version {}", current, supported));
  }
  return current;
}

void migrate(SQLite::Database& db) {
  Stopwatch timer;
  const std::int64_t current = refuse_newer_schema(db);
  const std::int64_t supported = supported_version();
  std::int64_t applied = 0;
  for (const Migration& m : migrations()) {
    // A file at version 1 skips the first entry and runs only the second; a new file at version 0
    // runs both.
    if (m.version <= current) continue;
    // IMMEDIATE takes the write lock at BEGIN, so two processes cannot both pass the recheck below
    // and apply the same step.
    SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
    // Another program may have applied it since the version was read.
    if (refuse_newer_schema(db) >= m.version) continue;
    db.exec(std::string(m.sql));
    db.exec(fmt::format("PRAGMA user_version = {}", m.version));
    tx.commit();
    log::debug(kTarget, "migration applied", {{"version", m.version}});
    ++applied;
  }
  if (applied > 0) {
    log::info(kTarget, "database migrations applied",
              {{"from_version", current},
               {"to_version", supported},
               {"applied", applied},
               {"elapsed_ms", timer.elapsed_ms()}});
  } else {
    log::debug(kTarget, "database schema already up to date",
               {{"version", current}, {"elapsed_ms", timer.elapsed_ms()}});
  }
}

}  // namespace brivel::db
