/*
 * Maps command names to handlers and runs one call, turning every result or failure into a
 * CallOutcome. find_command looks a name up in a fixed table. call_command decodes the arguments
 * under the command's name and invokes the handler. Decoding errors become Plain outcomes and
 * AppErrors become Error outcomes. The failure callable given to db::at_boundary throws
 * AppError::db with db::failure_text(), so database failures reach the same Error path.
 * CommandContext::state gives handlers the registered AppState.
 */
#include "commands/router.hpp"

#include <array>

#include "commands/app_info.hpp"
#include "commands/backup.hpp"
#include "commands/challenges.hpp"
#include "commands/checkins.hpp"
#include "commands/notifications.hpp"
#include "commands/pauses.hpp"
#include "commands/settings.hpp"
#include "commands/stats.hpp"
#include "commands/tasks.hpp"
#include "commands/updates.hpp"
#include "db/errors.hpp"
#include "db/state.hpp"
#include "lib/app_handle.hpp"

namespace brivel {

// Throwing instead of returning null means a handler that asks for the state before setup
// registered it fails with the database-unavailable error rather than dereferencing nothing.
AppState& CommandContext::state() const {
  auto state = app.try_state<AppState>();
  if (!state) throw AppError::database_unavailable();
  // The registry keeps the state alive until the process ends.
  return *state;
}

namespace {

using namespace commands;

// Each entry pairs the name the shell sends with where the shell should run it and the handler.
// Only the three backup commands and check_updates are Async. Names must stay unique, since
// find_command returns the first match and would hide a later duplicate.
constexpr std::array kCommands{
    Command{"list_challenges", RunsOn::Main, &list_challenges},
    Command{"get_challenge", RunsOn::Main, &get_challenge},
    Command{"create_challenge", RunsOn::Main, &create_challenge},
    Command{"update_challenge", RunsOn::Main, &update_challenge},
    Command{"delete_challenge", RunsOn::Main, &delete_challenge},
    Command{"set_challenge_archived", RunsOn::Main, &set_challenge_archived},
    Command{"extend_challenge", RunsOn::Main, &extend_challenge},
    Command{"list_challenge_periods", RunsOn::Main, &list_challenge_periods},
    Command{"set_period_status", RunsOn::Main, &set_period_status},
    Command{"clear_period_status", RunsOn::Main, &clear_period_status},
    Command{"set_period_note", RunsOn::Main, &set_period_note},
    Command{"create_pause", RunsOn::Main, &create_pause},
    Command{"update_pause", RunsOn::Main, &update_pause},
    Command{"delete_pause", RunsOn::Main, &delete_pause},
    Command{"list_pauses", RunsOn::Main, &list_pauses},
    Command{"list_tasks", RunsOn::Main, &list_tasks},
    Command{"get_task", RunsOn::Main, &get_task},
    Command{"create_task", RunsOn::Main, &create_task},
    Command{"update_task", RunsOn::Main, &update_task},
    Command{"set_task_completed", RunsOn::Main, &set_task_completed},
    Command{"delete_task", RunsOn::Main, &delete_task},
    Command{"today_snapshot", RunsOn::Main, &today_snapshot},
    Command{"stats_overview", RunsOn::Main, &stats_overview},
    Command{"stats_challenge", RunsOn::Main, &stats_challenge},
    Command{"stats_series", RunsOn::Main, &stats_series},
    Command{"stats_heatmap", RunsOn::Main, &stats_heatmap},
    Command{"get_settings", RunsOn::Main, &get_settings},
    Command{"update_settings", RunsOn::Main, &update_settings},
    Command{"set_theme", RunsOn::Main, &set_theme},
    Command{"export_backup", RunsOn::Async, &export_backup},
    Command{"import_backup", RunsOn::Async, &import_backup},
    Command{"inspect_backup", RunsOn::Async, &inspect_backup},
    Command{"check_updates", RunsOn::Async, &check_updates},
    Command{"ensure_notification_permission", RunsOn::Main, &ensure_notification_permission},
    Command{"app_info", RunsOn::Main, &app_info},
};

}  // namespace

// Linear scan over the 35 entries with exact string comparison, so "Get_Task" finds nothing.
const Command* find_command(std::string_view name) {
  for (const Command& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

CallOutcome call_command(const Command& command, const CommandContext& context, const Json& args) {
  try {
    return db::at_boundary(
        [&] {
          try {
            Args decoded(command.name, args);
            return CallOutcome::ok(command.run(context, decoded));
          } catch (const DecodeError& e) {
            return CallOutcome::plain_text(e.what());
          }
        },
        [] { throw AppError::db(db::failure_text()); });
  } catch (const AppError& e) {
    return CallOutcome::error(e);
  }
}

}  // namespace brivel
