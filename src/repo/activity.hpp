#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include <SQLiteCpp/Database.h>

namespace brivel {

// Activity per day from `from` to `to` (date keys, inclusive), by the day's number
// (Date::day_number): the check-ins marked done that day (by `marked_on`) plus the tasks
// completed that local day. Days without activity are absent.
std::unordered_map<std::int64_t, std::int64_t> count_activity_by_day(SQLite::Database& db,
                                                                     std::string_view from,
                                                                     std::string_view to);

}  // namespace brivel
