#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "base/app_error.hpp"
#include "logic/challenge_rules.hpp"
#include "logic/period.hpp"
#include "logic/records.hpp"

namespace brivel {

Json to_json(const Challenge& challenge);

// Binds the fields name .. missed_policy to the parameters ?2 .. ?10 of a statement on
// `challenges`.
void bind_challenge_fields(SQLite::Statement& q, const ChallengeFields& fields);

// The calendar of a stored challenge. Throws a db error when a stored date does not parse.
PeriodCalendar calendar_of(const Challenge& challenge);

enum class ChallengeFilter { Active, Archived, All };
inline constexpr std::array<std::string_view, 3> kChallengeFilterWords = {"active", "archived",
                                                                          "all"};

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
