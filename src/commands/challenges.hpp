#pragma once

#include "commands/router.hpp"

namespace brivel::commands {

Json list_challenges(const CommandContext& context, const Args& args);
Json get_challenge(const CommandContext& context, const Args& args);
Json create_challenge(const CommandContext& context, const Args& args);
Json update_challenge(const CommandContext& context, const Args& args);
Json delete_challenge(const CommandContext& context, const Args& args);
Json set_challenge_archived(const CommandContext& context, const Args& args);

// `id` and exactly one of `endDate` and `totalPeriods`: moves the end of the challenge later, or
// gives it more periods, whatever marks it has; nothing else changes. Returns the challenge.
Json extend_challenge(const CommandContext& context, const Args& args);

}  // namespace brivel::commands
