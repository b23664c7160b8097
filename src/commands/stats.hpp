#pragma once

#include "commands/router.hpp"

namespace brivel::commands {

// No arguments: the one-call view of the day. Runs the day's rollover first.
Json today_snapshot(const CommandContext& context, const Args& args);
// `challengeId`, `range` {from, to}.
Json stats_challenge(const CommandContext& context, const Args& args);
// `range` {from, to}: every active challenge and the global streaks.
Json stats_overview(const CommandContext& context, const Args& args);
// `granularity` "weekly" | "monthly", `buckets` 1..1000, ending with the bucket of today.
Json stats_series(const CommandContext& context, const Args& args);
// `from`, `to`: done check-ins and completed tasks per local day.
Json stats_heatmap(const CommandContext& context, const Args& args);

}  // namespace brivel::commands
