#pragma once

#include "commands/router.hpp"

namespace brivel::commands {

// {name, version, platform, arch} of this build. Needs no database.
Json app_info(const CommandContext& context, const Args& args);

}  // namespace brivel::commands
