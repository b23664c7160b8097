/*
 * Task commands. Each one decodes its arguments and checks titles and due dates before taking the
 * database, then does its work in one with() call. On success it emits a "tasks" data change.
 * Create, update and completion read the row back after writing, so the answer reflects what was
 * stored. list_tasks reads today once and passes it both to sort_tasks and to each view.
 */
#include "commands/tasks.hpp"

#include "commands/events.hpp"
#include "db/state.hpp"
#include "lib/clock.hpp"
#include "logic/date_field.hpp"
#include "logic/task_rules.hpp"
#include "repo/tasks.hpp"

namespace brivel::commands {
namespace {

Priority decode_priority(const Json& v) { return decode_word<Priority>(v, kPriorityWords); }

Date check_due(const std::string& text) { return check_date_field(text, "dueDate"); }

struct NewTaskInput {
  std::string id;
  std::string title;
  std::optional<std::string> notes;
  std::optional<std::string> due_date;
  Priority priority = Priority::Medium;
};

NewTaskInput decode_new(const Json& value) {
  ObjectReader r(value, "NewTaskDto");
  NewTaskInput in;
  in.id = r.required<std::string>("id");
  in.title = r.required<std::string>("title");
  in.notes = r.optional<std::string>("notes");
  in.due_date = r.optional<std::string>("dueDate");
  // Unlike the optional fields, priority must be present: a missing key throws DecodeError, which
  // call_command reports as Plain text. A present key, null included, is handed to
  // decode_priority.
  const Json* p = r.find("priority");
  if (p == nullptr) throw DecodeError("missing field `priority`");
  in.priority = decode_priority(*p);
  return in;
}

// In the doubly optional fields, an empty outer optional means the key was absent and the value is
// kept; an empty inner optional means null.
struct TaskUpdate {
  std::optional<std::string> title;                    // null keeps
  std::optional<std::optional<std::string>> notes;     // null clears
  std::optional<std::optional<std::string>> due_date;  // null clears
  std::optional<Priority> priority;                    // null keeps
};

TaskUpdate decode_update(const Json& value) {
  ObjectReader r(value, "UpdateTaskDto");
  TaskUpdate u;
  u.title = r.optional<std::string>("title");
  u.notes = r.nullable<std::string>("notes");
  u.due_date = r.nullable<std::string>("dueDate");
  // Absent and null priority both keep the stored priority; only a value is decoded.
  if (const Json* p = r.find("priority"); p != nullptr && !p->is_null()) {
    u.priority = decode_priority(*p);
  }
  return u;
}

TaskFilter decode_filter(const Json& v) { return decode_word<TaskFilter>(v, kTaskFilterWords); }

}  // namespace

Json list_tasks(const CommandContext& context, const Args& args) {
  TaskFilter filter = TaskFilter::Open;
  // An absent or null filter keeps the Open default; anything else must decode as a word.
  if (const Json* f = args.find("filter"); f != nullptr && !f->is_null()) {
    filter = args.decode("filter", decode_filter);
  }
  const Date today = context.clock.today();
  std::vector<Task> tasks = context.state().db.with(
      [filter](SQLite::Database& db) { return brivel::list_tasks(db, filter); });
  // Sorting and rendering happen after the database call returns, against the today read before
  // it.
  sort_tasks(tasks, today);
  Json::array_t out;
  out.reserve(tasks.size());
  for (Task& t : tasks) out.push_back(to_view_json(std::move(t), today));
  return Json(std::move(out));
}

Json get_task(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  return to_json(
      context.state().db.with([&](SQLite::Database& db) { return brivel::get_task(db, id); }));
}

Json create_task(const CommandContext& context, const Args& args) {
  NewTaskInput in = args.decode("input", decode_new);
  check_task_title(in.title);
  Task task{in.id, in.title, in.notes, std::nullopt, in.priority, std::nullopt, {}, {}};
  // The due date is checked only when given; an invalid one throws before anything is written.
  if (in.due_date) task.due_date = check_due(*in.due_date);
  Task stored = context.state().db.with([&](SQLite::Database& db) {
    const std::string now = context.clock.now_utc();
    insert_task(db, task, now);
    auto row = find_task(db, task.id);
    // An insert that succeeded but whose row cannot be found again is reported as a database
    // error.
    if (!row) throw AppError::db("inserted task disappeared");
    return std::move(*row);
  });
  emit_data_changed(context.app, "tasks");
  return to_json(stored);
}

Json update_task(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  TaskUpdate update = args.decode("input", decode_update);
  if (update.title) check_task_title(*update.title);
  // Three cases: an empty outer optional leaves the due date alone, null clears it, and text is
  // checked and set. For example, {"dueDate": null} gives due holding an empty inner optional.
  std::optional<std::optional<Date>> due;
  if (update.due_date) {
    due = *update.due_date ? std::optional(check_due(**update.due_date)) : std::nullopt;
  }
  Task stored = context.state().db.with([&](SQLite::Database& db) {
    const std::string now = context.clock.now_utc();
    // Reads the current row, applies only the requested fields, writes the whole row back, then
    // reads it again for the answer.
    Task task = brivel::get_task(db, id);
    if (update.title) task.title = *update.title;
    if (update.notes) task.notes = *update.notes;
    if (due) task.due_date = *due;
    if (update.priority) task.priority = *update.priority;
    update_task_row(db, task, now);
    return brivel::get_task(db, id);
  });
  emit_data_changed(context.app, "tasks");
  return to_json(stored);
}

Json set_task_completed(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  bool completed = args.required<bool>("completed");
  // Here the timestamp is taken before the lock, unlike create and update, which take it inside.
  const std::string now = context.clock.now_utc();
  Task stored = context.state().db.with([&](SQLite::Database& db) {
    set_task_completed_at(db, id, completed, now);
    return brivel::get_task(db, id);
  });
  emit_data_changed(context.app, "tasks");
  return to_json(stored);
}

Json delete_task(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  context.state().db.with([&](SQLite::Database& db) {
    // A false result means no row was deleted; it becomes the not-found error, and no event is
    // emitted.
    if (!delete_task_row(db, id)) throw task_not_found(id);
  });
  emit_data_changed(context.app, "tasks");
  return nullptr;
}

}  // namespace brivel::commands
