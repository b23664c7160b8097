#pragma once

#include "commands/router.hpp"

namespace brivel::commands {

// `input`: NewPauseDto {id, challengeId (null or absent: every challenge), startDate, endDate
// (null or absent: until resumed)}. Answers the pause.
Json create_pause(const CommandContext& context, const Args& args);
// `id`, `input`: UpdatePauseDto, any of challengeId (null: every challenge), startDate, endDate
// (null: until resumed). Answers the pause.
Json update_pause(const CommandContext& context, const Args& args);
// `id`. Answers null.
Json delete_pause(const CommandContext& context, const Args& args);
// `challengeId` (optional): the pauses that apply to it, else every pause; by start date, then id.
Json list_pauses(const CommandContext& context, const Args& args);

}  // namespace brivel::commands
