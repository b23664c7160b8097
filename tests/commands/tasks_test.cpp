/*
 * Checks the task commands: create, get, list with its ordering, filters and derived class,
 * update, completion and deletion. It also checks validation messages, strict argument decoding,
 * and the single "data-changed" event with scope "tasks" that a successful write emits. TasksTest
 * wraps create_task with default fields and turns list_tasks into a list of ids.
 */
#include <gtest/gtest.h>

#include "support/fake_app.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;

// The one event expected after each successful task write.
const testing::RecordedEvent kChanged{"data-changed", Json::parse(R"({"scope":"tasks"})")};

class TasksTest : public ::testing::Test {
 protected:
  // Fields in `extra` replace the defaults through update, so a test sets only what its case
  // needs.
  Json create(const std::string& id, Json extra = Json::object()) {
    Json in = {{"id", id}, {"title", "Tarea " + id}, {"priority", "medium"}};
    in.update(extra);
    return f.ok("create_task", {{"input", in}});
  }
  // An empty args object lists with the default filter.
  std::vector<std::string> ids(const Json& args = Json::object()) {
    std::vector<std::string> out;
    for (const Json& t : f.ok("list_tasks", args)) out.push_back(t["id"]);
    return out;
  }
  // gtest builds a new fixture for each test, so stored tasks and recorded events start empty.
  CommandFixture f;  // today is 2026-11-09
};

// The title is stored untrimmed, both timestamps come from the fixture clock, and completedAt
// starts null. get_task returns exactly the created object, and reusing an id is a "conflict".
TEST_F(TasksTest, CreateStoresTheTaskAsSentAndEmits) {
  Json t = create("a", {{"title", "  Pan  "},
                        {"notes", "integral"},
                        {"dueDate", "2026-11-10"},
                        {"priority", "high"}});
  EXPECT_EQ(t.dump(), R"({"id":"a","title":"  Pan  ","notes":"integral","dueDate":"2026-11-10",)"
                      R"("priority":"high","completedAt":null,"createdAt":"2026-11-09T08:15:00Z",)"
                      R"("updatedAt":"2026-11-09T08:15:00Z"})");
  EXPECT_EQ(f.ok("get_task", {{"id", "a"}}), t);
  EXPECT_EQ(f.app.events(), std::vector{kChanged});
  EXPECT_EQ(f.error("create_task",
                    {{"input", {{"id", "a"}, {"title", "x"}, {"priority", "low"}}}})["code"],
            "conflict");
}

// 200 copies of "é" are 400 bytes but 200 characters and are accepted, so the limit counts
// characters. 201 characters or only whitespace fail. An impossible date and trailing text after a
// date both fail with the same date message.
TEST_F(TasksTest, TitleAndDueDateRules) {
  std::string t200;
  for (int i = 0; i < 200; ++i) t200 += "é";
  EXPECT_EQ(create("long", {{"title", t200}})["title"], t200);
  const std::string title_msg = "El título es obligatorio y debe tener entre 1 y 200 caracteres.";
  struct Case {
    Json input;
    std::string field;
    std::string message;
  };
  const std::string t201 = t200 + "é";
  const Case cases[] = {
      {{{"title", t201}}, "title", title_msg},
      {{{"title", " \t "}}, "title", title_msg},
      {{{"dueDate", "2026-02-30"}},
       "dueDate",
       "La fecha '2026-02-30' no es válida; usa el formato AAAA-MM-DD."},
      {{{"dueDate", "2026-11-09x"}},
       "dueDate",
       "La fecha '2026-11-09x' no es válida; usa el formato AAAA-MM-DD."},
  };
  for (const auto& c : cases) {
    Json in = {{"id", "bad"}, {"title", "ok"}, {"priority", "low"}};
    in.update(c.input);
    Json e = f.error("create_task", {{"input", in}});
    EXPECT_EQ(e["message"], c.message) << c.input;
    EXPECT_EQ(e["details"]["field"], c.field) << c.input;
    // Validation comes before the lookup, even for a task that does not exist.
    Json u = f.error("update_task", {{"id", "missing"}, {"input", c.input}});
    EXPECT_EQ(u["message"], c.message) << c.input;
  }
  // Only the first create succeeded, so the failed calls emitted nothing.
  EXPECT_EQ(f.app.events().size(), 1u);
}

// Malformed arguments come back as Plain outcomes whose text starts with a decoder message: a
// missing field, a wrong type, or an unknown enum value for priority or for the list filter.
TEST_F(TasksTest, DecodingIsStrict) {
  struct Case {
    Json args;
    std::string starts;
  };
  const Case cases[] = {
      {{{"input", {{"id", "x"}, {"priority", "low"}}}}, "missing field `title`"},
      {{{"input", {{"id", "x"}, {"title", 5}, {"priority", "low"}}}}, "invalid type: integer `5`"},
      {{{"input", {{"id", "x"}, {"title", "t"}, {"priority", "urgent"}}}}, "unknown variant"},
      {{{"filter", "done"}}, "unknown variant"},
  };
  for (const auto& c : cases) {
    // Only the filter case goes to list_tasks; the others go to create_task.
    const char* command = c.args.contains("filter") ? "list_tasks" : "create_task";
    CallOutcome out = f.call(command, c.args);
    ASSERT_EQ(out.kind, CallOutcome::Kind::Plain) << c.args;
    EXPECT_TRUE(out.plain.starts_with(c.starts)) << out.plain;
  }
  // A key given twice is refused when the arguments are read.
  EXPECT_THROW(parse_arguments(R"({"input":{"id":"x","title":"a","title":"b","priority":"low"}})"),
               DecodeError);
}

// Open tasks come first: overdue (oldest due first), then due today (high before low), then
// upcoming by due date, then undated. Completed tasks come after. A null filter behaves like no
// filter, "completed" gives only completed tasks, and "all" gives open then completed.
TEST_F(TasksTest, ListOrdersByUrgencyAndFilters) {
  create("later", {{"dueDate", "2026-11-20"}});
  create("none-high", {{"priority", "high"}});
  create("today-low", {{"dueDate", "2026-11-09"}, {"priority", "low"}});
  create("today-high", {{"dueDate", "2026-11-09"}, {"priority", "high"}});
  create("overdue-10", {{"dueDate", "2026-10-30"}});
  create("overdue-1", {{"dueDate", "2026-11-08"}});
  create("soon", {{"dueDate", "2026-11-11"}});
  create("done-b", {{"dueDate", "2026-11-08"}});
  create("done-a");
  f.ok("set_task_completed", {{"id", "done-b"}, {"completed", true}});
  f.ok("set_task_completed", {{"id", "done-a"}, {"completed", true}});

  const std::vector<std::string> open = {"overdue-10", "overdue-1", "today-high", "today-low",
                                         "soon",       "later",     "none-high"};
  EXPECT_EQ(ids(), open);
  EXPECT_EQ(ids({{"filter", nullptr}}), open);
  EXPECT_EQ(ids({{"filter", "completed"}}), (std::vector<std::string>{"done-a", "done-b"}));
  auto all = open;
  all.insert(all.end(), {"done-a", "done-b"});
  EXPECT_EQ(ids({{"filter", "all"}}), all);

  // Ten days overdue gives -10 and "overdue", and a task due in two days is "soon". An undated
  // task has null days and class "none". A completed task has a null class but keeps its day
  // count, here -1.
  Json views = f.ok("list_tasks", {{"filter", "all"}});
  EXPECT_EQ(views[0]["class"], "overdue");
  EXPECT_EQ(views[0]["daysUntilDue"], -10);
  EXPECT_EQ(views[4]["class"], "soon");
  EXPECT_TRUE(views[6]["daysUntilDue"].is_null());
  EXPECT_EQ(views[6]["class"], "none");
  EXPECT_TRUE(views[8]["class"].is_null());
  EXPECT_EQ(views[8]["daysUntilDue"], -1);
}

// In update input, an absent field keeps its value and null clears an optional field (notes,
// dueDate). Null for the required title or priority leaves it unchanged. Every update, even an
// empty one, stamps updatedAt with the clock time.
TEST_F(TasksTest, UpdateKeepsAbsentClearsNullAndRefreshesUpdatedAt) {
  create("a", {{"notes", "n"}, {"dueDate", "2026-11-20"}, {"priority", "high"}});
  f.clock.set_now_utc("2026-11-09T09:00:00Z");
  Json only_notes = f.ok("update_task", {{"id", "a"}, {"input", {{"notes", nullptr}}}});
  EXPECT_TRUE(only_notes["notes"].is_null());
  EXPECT_EQ(only_notes["dueDate"], "2026-11-20");
  EXPECT_EQ(only_notes["updatedAt"], "2026-11-09T09:00:00Z");

  f.clock.set_now_utc("2026-11-09T09:30:00Z");
  Json nulls = f.ok(
      "update_task",
      {{"id", "a"}, {"input", {{"title", nullptr}, {"priority", nullptr}, {"dueDate", nullptr}}}});
  EXPECT_EQ(nulls["title"], "Tarea a");
  EXPECT_EQ(nulls["priority"], "high");
  EXPECT_TRUE(nulls["dueDate"].is_null());

  f.clock.set_now_utc("2026-11-09T10:00:00Z");
  Json empty = f.ok("update_task", {{"id", "a"}, {"input", Json::object()}});
  nulls["updatedAt"] = "2026-11-09T10:00:00Z";
  EXPECT_EQ(empty, nulls);
  EXPECT_EQ(f.error("update_task", {{"id", "zz"}, {"input", Json::object()}})["message"],
            "task zz not found");
}

// Completing an already completed task stamps completedAt again with the current time, and
// completing with false clears it.
TEST_F(TasksTest, CompletionAndDeletion) {
  create("a");
  Json done = f.ok("set_task_completed", {{"id", "a"}, {"completed", true}});
  EXPECT_EQ(done["completedAt"], "2026-11-09T08:15:00Z");
  f.clock.set_now_utc("2026-11-09T08:15:01Z");
  EXPECT_EQ(f.ok("set_task_completed", {{"id", "a"}, {"completed", true}})["completedAt"],
            "2026-11-09T08:15:01Z");
  Json open = f.ok("set_task_completed", {{"id", "a"}, {"completed", false}});
  EXPECT_TRUE(open["completedAt"].is_null());
  EXPECT_EQ(f.error("set_task_completed", {{"id", "b"}, {"completed", true}})["message"],
            "task b not found");

  // Drops events from earlier writes so the checks below see only what delete_task emits.
  f.app.clear_events();
  EXPECT_EQ(f.error("delete_task", {{"id", "b"}}).dump(),
            R"({"code":"not_found","message":"task b not found"})");
  EXPECT_TRUE(f.app.events().empty());
  // Deleting a task returns null and emits the tasks event; a failed delete emits nothing.
  EXPECT_TRUE(f.ok("delete_task", {{"id", "a"}}).is_null());
  EXPECT_EQ(f.app.events(), std::vector{kChanged});
}

}  // namespace
}  // namespace brivel
