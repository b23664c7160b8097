#pragma once

#include "commands/router.hpp"

namespace brivel::commands {

// `filter`: "open" (default), "completed" or "all"; task views in the one task order.
Json list_tasks(const CommandContext& context, const Args& args);
Json get_task(const CommandContext& context, const Args& args);
// `input`: NewTaskDto {id, title, notes?, dueDate?, priority}.
Json create_task(const CommandContext& context, const Args& args);
// `id`, `input`: UpdateTaskDto; null clears notes and dueDate and keeps title and priority.
Json update_task(const CommandContext& context, const Args& args);
Json set_task_completed(const CommandContext& context, const Args& args);
Json delete_task(const CommandContext& context, const Args& args);

}  // namespace brivel::commands
