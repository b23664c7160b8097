#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "base/app_error.hpp"
#include "base/date.hpp"
#include "logic/records.hpp"
#include "logic/urgency.hpp"

namespace brivel {

// The task object: the eight stored fields. Takes the task by value: pass an rvalue to move its
// texts into the object.
Json to_json(Task task);

// The task view: the task object, then `class` (null when completed) and `daysUntilDue` (null
// without a due date) as seen from `today`.
Json to_view_json(Task task, Date today);

// Sorts by the one task order, as seen from `today`. Stable.
void sort_tasks(std::vector<Task>& tasks, Date today);

enum class TaskFilter { Open, Completed, All };
inline constexpr std::array<std::string_view, 3> kTaskFilterWords = {"open", "completed", "all"};

// Unordered rows.
std::vector<Task> list_tasks(SQLite::Database& db, TaskFilter filter);

std::optional<Task> find_task(SQLite::Database& db, std::string_view id);

// NotFound "task ID not found" when there is no such row.
Task get_task(SQLite::Database& db, std::string_view id);

AppError task_not_found(std::string_view id);

// Binds id, title, notes, due date and priority to the parameters ?1 .. ?5 of a statement on
// `tasks`, without copying the texts: `task` must outlive the statement's execution.
void bind_task_fields(SQLite::Statement& q, const Task& task);

// Inserts an open task with created_at = updated_at = `timestamp`.
void insert_task(SQLite::Database& db, const Task& task, std::string_view timestamp);

// Writes title, notes, due date, priority and updated_at.
void update_task_row(SQLite::Database& db, const Task& task, std::string_view timestamp);

// Sets completed_at to `timestamp` (or clears it) and updated_at to `timestamp`.
void set_task_completed_at(SQLite::Database& db, std::string_view id, bool completed,
                           std::string_view timestamp);

bool delete_task_row(SQLite::Database& db, std::string_view id);

}  // namespace brivel
