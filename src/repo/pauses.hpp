// The rows of `pauses`, and the pause days they give each challenge.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/app_error.hpp"
#include "logic/pause_rules.hpp"
#include "logic/records.hpp"

namespace brivel {

// {"id", "challengeId" (or null), "startDate", "endDate" (or null), "createdAt", "updatedAt"}.
Json to_json(const Pause& pause);

// {"startDate", "endDate" (or null)}: a merged run of pause days.
Json to_json(const DateRun& run);

// Every pause, by start date and then id.
std::vector<Pause> list_pauses(SQLite::Database& db);

// The pauses that apply to `challenge_id` (its own and those of every challenge), by start date
// and then id.
std::vector<Pause> list_pauses_for(SQLite::Database& db, std::string_view challenge_id);

std::optional<Pause> find_pause(SQLite::Database& db, std::string_view id);

// NotFound "pause ID not found" when there is no such row.
Pause get_pause(SQLite::Database& db, std::string_view id);

// Inserts with created_at = updated_at = `timestamp`.
void insert_pause(SQLite::Database& db, const Pause& pause, std::string_view timestamp);

// Writes the challenge, the dates and updated_at = `timestamp`.
void update_pause_row(SQLite::Database& db, const Pause& pause, std::string_view timestamp);

bool delete_pause_row(SQLite::Database& db, std::string_view id);

// Every pause, grouped by challenge.
PauseBook read_pause_book(SQLite::Database& db);

// The challenge record as the commands answer it: to_json of the challenge, with "pause" (the
// merged run of pause days that contains `today`) when there is one.
Json challenge_json(const Challenge& challenge, const PauseBook& pauses, Date today);

// The same, reading the pauses.
Json challenge_json(SQLite::Database& db, const Challenge& challenge, Date today);

}  // namespace brivel
