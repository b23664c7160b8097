// The rows of `period_notes`: one note per period of a challenge, with or without a mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include <SQLiteCpp/Database.h>

#include "logic/records.hpp"

namespace brivel {

// The notes of one challenge, by period index.
std::unordered_map<std::int64_t, std::string> notes_of(SQLite::Database& db,
                                                       std::string_view challenge_id);

// Writes the note of one period, replacing the one it had.
void upsert_period_note(SQLite::Database& db, const PeriodNote& note);

// Returns whether a note was deleted.
bool delete_period_note(SQLite::Database& db, std::string_view challenge_id, std::int64_t index);

}  // namespace brivel
