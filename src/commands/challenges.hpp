#pragma once

#include "commands/router.hpp"

namespace brivel::commands {

Json list_challenges(const CommandContext& context, const Args& args);
Json get_challenge(const CommandContext& context, const Args& args);
Json create_challenge(const CommandContext& context, const Args& args);
Json update_challenge(const CommandContext& context, const Args& args);
Json delete_challenge(const CommandContext& context, const Args& args);
Json set_challenge_archived(const CommandContext& context, const Args& args);

}  // namespace brivel::commands
