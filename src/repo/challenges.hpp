#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/app_error.hpp"
#include "logic/challenge_rules.hpp"
#include "logic/period.hpp"

namespace brivel {

// One row of `challenges`.
struct Challenge {
  std::string id;
  ChallengeFields fields;
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;
};

Json to_json(const Challenge& challenge);

// The calendar of a stored challenge. Throws a db error when a stored date does not parse.
PeriodCalendar calendar_of(const Challenge& challenge);

enum class ChallengeFilter { Active, Archived, All };

// Newest created first, ties by id.
std::vector<Challenge> list_challenges(SQLite::Database& db, ChallengeFilter filter);

std::optional<Challenge> find_challenge(SQLite::Database& db, std::string_view id);

// NotFound "challenge ID not found" when there is no such row.
Challenge get_challenge(SQLite::Database& db, std::string_view id);

AppError challenge_not_found(std::string_view id);

// Inserts with created_at = updated_at = `timestamp` and no archive time.
void insert_challenge(SQLite::Database& db, std::string_view id, const ChallengeFields& fields,
                      std::string_view timestamp);

// Writes every field and updated_at.
void update_challenge_row(SQLite::Database& db, std::string_view id, const ChallengeFields& fields,
                          std::string_view timestamp);

// Archiving keeps the first archive time; unarchiving clears it. Both move updated_at.
void set_archived(SQLite::Database& db, std::string_view id, bool archived,
                  std::string_view timestamp);

// Returns whether a row was deleted; its check-ins go with it.
bool delete_challenge_row(SQLite::Database& db, std::string_view id);

std::int64_t count_checkins(SQLite::Database& db, std::string_view challenge_id);

}  // namespace brivel
