#pragma once

#include "commands/router.hpp"

namespace brivel::commands {

// `id`: the periods of a challenge from 0 to the current one (all once it ended, none before it
// starts) with their status. Runs the day's rollover first.
Json list_challenge_periods(const CommandContext& context, const Args& args);
// `input`: SetPeriodStatusDto {challengeId, periodIndex, status "done" | "missed" | "skipped"}.
Json set_period_status(const CommandContext& context, const Args& args);
// `input`: ClearPeriodStatusDto {challengeId, periodIndex}.
Json clear_period_status(const CommandContext& context, const Args& args);
// `input`: SetPeriodNoteDto {challengeId, periodIndex, note (string or null)}: writes the note of a
// period that has begun, or clears it when it is null or blank; answers {challengeId,
// periodIndex, note}.
Json set_period_note(const CommandContext& context, const Args& args);

}  // namespace brivel::commands
