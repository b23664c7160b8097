#pragma once

#include "commands/router.hpp"

namespace brivel::commands {

Json get_settings(const CommandContext& context, const Args& args);
// `patch`: SettingsPatchDto (theme, reminderTime, notificationsEnabled, updatesAutoCheck; any
// other key is refused in decoding).
Json update_settings(const CommandContext& context, const Args& args);
// `theme`: update_settings with a theme-only patch.
Json set_theme(const CommandContext& context, const Args& args);

}  // namespace brivel::commands
