/*
 * Maps rows of the tasks table to Task records and back, and turns tasks into the JSON objects the
 * front end reads. read_row decodes one row of the shared column list and rejects an unparseable
 * due date or priority as a database error. append_fields builds the eight stored fields for both
 * to_json and to_view_json, the latter adding urgency and days until due as seen from a given day.
 * The writers share bind_task, so ?1 to ?6 mean the same in the insert and the update, and
 * sort_tasks orders a list with compare_tasks.
 */
#include "repo/tasks.hpp"

#include <algorithm>

#include <SQLiteCpp/Statement.h>

#include "db/bind.hpp"
#include "db/row_reader.hpp"

namespace brivel {
namespace {

// The macro lets kSelectById be joined by literal concatenation; read_row reads these columns by
// position, so their order here must match its indexes.
#define BRIVEL_TASK_SELECT \
  "SELECT id, title, notes, due_date, priority, completed_at, created_at, updated_at FROM tasks"

constexpr const char* kSelect = BRIVEL_TASK_SELECT;
constexpr const char* kSelectById = BRIVEL_TASK_SELECT " WHERE id = ?1";

Task read_row(const db::RowReader& row) {
  Task t;
  t.id = row.string(0);
  t.title = row.string(1);
  t.notes = row.optional_string(2);
  // A NULL due_date means no due date; a non-NULL text that parse_date rejects fails the read with
  // the task's id.
  if (!row.is_null(3)) {
    std::string_view due = row.text(3);
    t.due_date = parse_date(due);
    if (!t.due_date) {
      throw AppError::db("invalid due_date in task " + t.id + ": " + std::string(due));
    }
  }
  std::string_view priority = row.text(4);
  auto p = parse_priority(priority);
  // An unknown priority word fails the whole read rather than falling back to a default.
  if (!p) throw AppError::db("unknown priority: " + std::string(priority));
  t.priority = *p;
  t.completed_at = row.optional_string(5);
  t.created_at = row.string(6);
  t.updated_at = row.string(7);
  return t;
}

using db::bind_optional;

}  // namespace

namespace {

// The task's fields into `out`, whose keys are known to be distinct: appended in order, without
// the key lookups of operator[], and with the texts moved in (a task list of thousands is built
// this way).
void append_fields(Json::object_t& out, Task& t) {
  // The text is moved out, so the Task passed in is consumed and must not be read afterwards.
  auto opt = [](std::optional<std::string>& v) { return v ? Json(std::move(*v)) : Json(nullptr); };
  // Viewing the object as its underlying sequence skips the duplicate-key search of emplace; the
  // order of these calls is the order the keys serialize in.
  auto& fields = static_cast<Json::object_t::Container&>(out);
  fields.emplace_back("id", std::move(t.id));
  fields.emplace_back("title", std::move(t.title));
  fields.emplace_back("notes", opt(t.notes));
  fields.emplace_back("dueDate", t.due_date ? Json(format_date(*t.due_date)) : Json(nullptr));
  fields.emplace_back("priority", to_string(t.priority));
  fields.emplace_back("completedAt", opt(t.completed_at));
  fields.emplace_back("createdAt", std::move(t.created_at));
  fields.emplace_back("updatedAt", std::move(t.updated_at));
}

}  // namespace

Json to_json(Task t) {
  Json::object_t out;
  // Eight slots for the eight appended fields; to_view_json reserves ten for its two extra ones.
  out.reserve(8);
  append_fields(out, t);
  return Json(std::move(out));
}

Json to_view_json(Task t, Date today) {
  Json::object_t out;
  out.reserve(10);
  // Computed first: the fields are moved out below.
  auto urgency = classify(t.completed(), t.due_date, today);
  std::optional<std::int64_t> days;
  // Left empty without a due date, which becomes null below.
  if (t.due_date) days = days_until_due(*t.due_date, today);
  append_fields(out, t);
  auto& fields = static_cast<Json::object_t::Container&>(out);
  // classify gives nothing for a completed task, which yields null.
  fields.emplace_back("class", urgency ? Json(to_string(*urgency)) : Json(nullptr));
  fields.emplace_back("daysUntilDue", days ? Json(*days) : Json(nullptr));
  return Json(std::move(out));
}

void sort_tasks(std::vector<Task>& tasks, Date today) {
  // Sorts positions, then moves each task once: cheaper than moving tasks at every step.
  std::vector<std::size_t> order(tasks.size());
  // Starts from the identity permutation, position i for task i.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The id is part of the compared key, so two different tasks compare equal only when they share
  // an id.
  std::ranges::sort(order, [&](std::size_t i, std::size_t j) {
    const Task& a = tasks[i];
    const Task& b = tasks[j];
    return compare_tasks({a.completed(), a.due_date, a.priority, a.id},
                         {b.completed(), b.due_date, b.priority, b.id}, today) < 0;
  });
  std::vector<Task> sorted;
  sorted.reserve(tasks.size());
  // Each task is moved exactly once; the moved-from vector is then replaced whole.
  for (std::size_t i : order) sorted.push_back(std::move(tasks[i]));
  tasks = std::move(sorted);
}

std::vector<Task> list_tasks(SQLite::Database& db, TaskFilter filter) {
  std::string sql = kSelect;
  // The filter adds constant text only, so nothing is bound; All adds no condition.
  if (filter == TaskFilter::Open) sql += " WHERE completed_at IS NULL";
  if (filter == TaskFilter::Completed) sql += " WHERE completed_at IS NOT NULL";
  db::RowReader rows(db, sql.c_str());
  std::vector<Task> out;
  while (rows.step()) out.push_back(read_row(rows));
  return out;
}

std::optional<Task> find_task(SQLite::Database& db, std::string_view id) {
  db::RowReader row(db, kSelectById);
  row.bind(1, id);
  // No row gives nullopt, while a row with bad contents still throws from read_row.
  if (!row.step()) return std::nullopt;
  return read_row(row);
}

AppError task_not_found(std::string_view id) {
  return AppError::not_found("task " + std::string(id) + " not found");
}

Task get_task(SQLite::Database& db, std::string_view id) {
  auto t = find_task(db, id);
  if (!t) throw task_not_found(id);
  return std::move(*t);
}

void bind_task_fields(SQLite::Statement& q, const Task& t) {
  // Texts are bound by reference: the task must stay alive until the statement has run.
  q.bindNoCopy(1, t.id);
  q.bindNoCopy(2, t.title);
  bind_optional(q, 3, t.notes);
  bind_optional(q, 4, t.due_text());
  // The priority word is bound as a copied string, so it needs no lifetime guarantee.
  q.bind(5, std::string(to_string(t.priority)));
}

namespace {

// The task's fields (bind_task_fields) and the timestamp to ?6.
void bind_task(SQLite::Statement& q, const Task& t, std::string_view timestamp) {
  bind_task_fields(q, t);
  // ?6 appears twice in the insert, so created_at and updated_at receive the same timestamp.
  q.bind(6, std::string(timestamp));
}

}  // namespace

void insert_task(SQLite::Database& db, const Task& t, std::string_view timestamp) {
  // completed_at is left out of the column list.
  SQLite::Statement q(db,
                      "INSERT INTO tasks (id, title, notes, due_date, priority, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)");
  bind_task(q, t, timestamp);
  q.exec();
}

void update_task_row(SQLite::Database& db, const Task& t, std::string_view timestamp) {
  // created_at and completed_at are untouched; an id with no row changes nothing and raises no
  // error.
  SQLite::Statement q(db,
                      "UPDATE tasks SET title = ?2, notes = ?3, due_date = ?4, priority = ?5, "
                      "updated_at = ?6 WHERE id = ?1");
  bind_task(q, t, timestamp);
  q.exec();
}

void set_task_completed_at(SQLite::Database& db, std::string_view id, bool completed,
                           std::string_view timestamp) {
  SQLite::Statement q(db, "UPDATE tasks SET completed_at = ?2, updated_at = ?3 WHERE id = ?1");
  q.bind(1, std::string(id));
  if (completed) {
    q.bind(2, std::string(timestamp));
  } else {
    // Binding with no value binds NULL, which reopens the task.
    q.bind(2);
  }
  q.bind(3, std::string(timestamp));
  q.exec();
}

bool delete_task_row(SQLite::Database& db, std::string_view id) {
  SQLite::Statement q(db, "DELETE FROM tasks WHERE id = ?1");
  q.bind(1, std::string(id));
  // exec returns the number of changed rows, so false means no task had this id.
  return q.exec() > 0;
}

}  // namespace brivel
