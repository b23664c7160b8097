#include "commands/router.hpp"

#include <SQLiteCpp/Exception.h>

#include <array>
#include <new>

#include "commands/app_info.hpp"
#include "commands/backup.hpp"
#include "commands/challenges.hpp"
#include "commands/checkins.hpp"
#include "commands/notifications.hpp"
#include "commands/settings.hpp"
#include "commands/stats.hpp"
#include "commands/tasks.hpp"
#include "commands/updates.hpp"
#include "db/errors.hpp"
#include "db/state.hpp"
#include "lib/app_handle.hpp"

namespace brivel {

AppState& CommandContext::state() const {
  auto state = app.try_state<AppState>();
  if (!state) throw AppError::database_unavailable();
  // The registry keeps the state alive until the process ends.
  return *state;
}

namespace {

using namespace commands;

constexpr std::array kCommands{
    Command{"list_challenges", RunsOn::Main, &list_challenges},
    Command{"get_challenge", RunsOn::Main, &get_challenge},
    Command{"create_challenge", RunsOn::Main, &create_challenge},
    Command{"update_challenge", RunsOn::Main, &update_challenge},
    Command{"delete_challenge", RunsOn::Main, &delete_challenge},
    Command{"set_challenge_archived", RunsOn::Main, &set_challenge_archived},
    Command{"list_challenge_periods", RunsOn::Main, &list_challenge_periods},
    Command{"set_period_status", RunsOn::Main, &set_period_status},
    Command{"clear_period_status", RunsOn::Main, &clear_period_status},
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
    Command{"check_updates", RunsOn::Async, &check_updates},
    Command{"ensure_notification_permission", RunsOn::Main, &ensure_notification_permission},
    Command{"app_info", RunsOn::Main, &app_info},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

const Command* find_command(std::string_view name) {
  for (const Command& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

CallOutcome call_command(const Command& command, const CommandContext& context, const Json& args) {
  try {
    Args decoded(command.name, args);
    return CallOutcome::ok(command.run(context, decoded));
  } catch (const DecodeError& e) {
    return CallOutcome::plain_text(e.what());
  } catch (const AppError& e) {
    return CallOutcome::error(e);
  } catch (const SQLite::Exception& e) {
    return CallOutcome::error(db::map_error(e));
  } catch (const std::bad_alloc&) {
    return CallOutcome::error(AppError::db("out of memory"));
  } catch (const std::exception& e) {
    return CallOutcome::error(AppError::db(e.what()));
  } catch (...) {
    return CallOutcome::error(AppError::db("unknown failure"));
  }
}

}  // namespace brivel
