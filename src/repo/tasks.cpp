#include "repo/tasks.hpp"

#include <algorithm>

#include <SQLiteCpp/Statement.h>

namespace brivel {
namespace {

#define BRIVEL_TASK_SELECT \
  "SELECT id, title, notes, due_date, priority, completed_at, created_at, updated_at FROM tasks"

constexpr const char* kSelect = BRIVEL_TASK_SELECT;
constexpr const char* kSelectById = BRIVEL_TASK_SELECT " WHERE id = ?1";

std::optional<std::string> opt_text(const SQLite::Column& c) {
  return c.isNull() ? std::nullopt : std::optional(c.getString());
}

Task read_row(SQLite::Statement& q) {
  Task t;
  t.id = q.getColumn(0).getString();
  t.title = q.getColumn(1).getString();
  t.notes = opt_text(q.getColumn(2));
  if (auto due = opt_text(q.getColumn(3))) {
    t.due_date = parse_date(*due);
    if (!t.due_date) throw AppError::db("invalid due_date in task " + t.id + ": " + *due);
  }
  std::string priority = q.getColumn(4).getString();
  auto p = parse_priority(priority);
  if (!p) throw AppError::db("unknown priority: " + priority);
  t.priority = *p;
  t.completed_at = opt_text(q.getColumn(5));
  t.created_at = q.getColumn(6).getString();
  t.updated_at = q.getColumn(7).getString();
  return t;
}

void bind_opt(SQLite::Statement& q, int index, const std::optional<std::string>& v) {
  if (v) {
    q.bind(index, *v);
  } else {
    q.bind(index);
  }
}

std::optional<std::string> due_text(const Task& t) {
  return t.due_date ? std::optional(format_date(*t.due_date)) : std::nullopt;
}

}  // namespace

Json to_json(const Task& t) {
  auto opt = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json out = Json::object();
  out["id"] = t.id;
  out["title"] = t.title;
  out["notes"] = opt(t.notes);
  out["dueDate"] = opt(due_text(t));
  out["priority"] = to_string(t.priority);
  out["completedAt"] = opt(t.completed_at);
  out["createdAt"] = t.created_at;
  out["updatedAt"] = t.updated_at;
  return out;
}

Json to_view_json(const Task& t, Date today) {
  Json out = to_json(t);
  auto urgency = classify(t.completed(), t.due_date, today);
  out["class"] = urgency ? Json(to_string(*urgency)) : Json(nullptr);
  out["daysUntilDue"] = t.due_date ? Json(days_until_due(*t.due_date, today)) : Json(nullptr);
  return out;
}

void sort_tasks(std::vector<Task>& tasks, Date today) {
  std::ranges::stable_sort(tasks, [today](const Task& a, const Task& b) {
    return compare_tasks({a.completed(), a.due_date, a.priority, a.id},
                         {b.completed(), b.due_date, b.priority, b.id}, today) < 0;
  });
}

std::vector<Task> list_tasks(SQLite::Database& db, TaskFilter filter) {
  std::string sql = kSelect;
  if (filter == TaskFilter::Open) sql += " WHERE completed_at IS NULL";
  if (filter == TaskFilter::Completed) sql += " WHERE completed_at IS NOT NULL";
  SQLite::Statement q(db, sql);
  std::vector<Task> out;
  while (q.executeStep()) out.push_back(read_row(q));
  return out;
}

std::optional<Task> find_task(SQLite::Database& db, std::string_view id) {
  SQLite::Statement q(db, kSelectById);
  q.bind(1, std::string(id));
  if (!q.executeStep()) return std::nullopt;
  return read_row(q);
}

AppError task_not_found(std::string_view id) {
  return AppError::not_found("task " + std::string(id) + " not found");
}

Task get_task(SQLite::Database& db, std::string_view id) {
  auto t = find_task(db, id);
  if (!t) throw task_not_found(id);
  return std::move(*t);
}

void insert_task(SQLite::Database& db, const Task& t, std::string_view timestamp) {
  SQLite::Statement q(db,
                      "INSERT INTO tasks (id, title, notes, due_date, priority, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)");
  q.bind(1, t.id);
  q.bind(2, t.title);
  bind_opt(q, 3, t.notes);
  bind_opt(q, 4, due_text(t));
  q.bind(5, std::string(to_string(t.priority)));
  q.bind(6, std::string(timestamp));
  q.exec();
}

void update_task_row(SQLite::Database& db, const Task& t, std::string_view timestamp) {
  SQLite::Statement q(db,
                      "UPDATE tasks SET title = ?2, notes = ?3, due_date = ?4, priority = ?5, "
                      "updated_at = ?6 WHERE id = ?1");
  q.bind(1, t.id);
  q.bind(2, t.title);
  bind_opt(q, 3, t.notes);
  bind_opt(q, 4, due_text(t));
  q.bind(5, std::string(to_string(t.priority)));
  q.bind(6, std::string(timestamp));
  q.exec();
}

void set_task_completed_at(SQLite::Database& db, std::string_view id, bool completed,
                           std::string_view timestamp) {
  SQLite::Statement q(db, "UPDATE tasks SET completed_at = ?2, updated_at = ?3 WHERE id = ?1");
  q.bind(1, std::string(id));
  if (completed) {
    q.bind(2, std::string(timestamp));
  } else {
    q.bind(2);
  }
  q.bind(3, std::string(timestamp));
  q.exec();
}

bool delete_task_row(SQLite::Database& db, std::string_view id) {
  SQLite::Statement q(db, "DELETE FROM tasks WHERE id = ?1");
  q.bind(1, std::string(id));
  return q.exec() > 0;
}

}  // namespace brivel
