/*
 * Exercises the challenge commands through a CommandFixture, which runs each command by name and
 * records the events it emits. The tests check the stored JSON, the order of validation rules,
 * list order and filters, archiving, deleting, and the cap on missed marks the daily rollover may
 * write. Inputs come from daily(), which starts from a valid daily challenge and applies per-test
 * overrides. Each successful mutation is expected to emit one kChanged event and each failure
 * none, so tests clear events before the calls they measure. The fixture clock reads
 * 2026-11-09T08:15:00Z until a test moves it, which is where the expected createdAt and updatedAt
 * values come from.
 */
#include <gtest/gtest.h>

#include "support/fake_app.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;
using testing::RecordedEvent;

// Payload each successful challenge mutation is expected to emit once; tests compare the whole
// recorded event list against it.
const RecordedEvent kChanged{"data-changed", Json::parse(R"({"scope":"challenges"})")};

// Returns a valid daily input of 30 periods from 2026-11-01. Each key in extra replaces the
// default, and a null value is kept as an explicit null. The string "<absent>" removes the key so
// decoding sees it missing. For example, {"totalPeriods", nullptr} leaves totalPeriods: null,
// while {"name", "<absent>"} drops name.
Json daily(const std::string& id, Json extra = Json::object()) {
  Json in = {{"id", id},
             {"name", "Leer"},
             {"periodicity", "daily"},
             {"intervalDays", 1},
             {"startDate", "2026-11-01"},
             {"totalPeriods", 30},
             {"missedPolicy", "keep_pending"}};
  for (auto& [k, v] : extra.items()) {
    if (v.is_string() && v == "<absent>") {
      in.erase(k);
    } else {
      in[k] = v;
    }
  }
  return in;
}

class ChallengesTest : public ::testing::Test {
 protected:
  // create expects success and returns the stored challenge; create_error expects a command error
  // and returns its JSON with code, message and optional details.
  Json create(const Json& input) { return f.ok("create_challenge", {{"input", input}}); }
  Json create_error(const Json& input) { return f.error("create_challenge", {{"input", input}}); }
  CommandFixture f;
};

TEST_F(ChallengesTest, CreateReturnsTheStoredChallengeInOrderAndEmits) {
  // The name keeps its surrounding spaces, and the dump pins the key order and the nulls written
  // for description, endDate and archivedAt when they are not given.
  Json c = create(daily("a", {{"name", " Leer "}, {"weeklyTarget", 3}}));
  EXPECT_EQ(c.dump(),
            R"({"id":"a","name":" Leer ","description":null,"periodicity":"daily",)"
            R"("intervalDays":1,"startDate":"2026-11-01","endDate":null,"totalPeriods":30,)"
            R"("weeklyTarget":3,"missedPolicy":"keep_pending","archivedAt":null,)"
            R"("createdAt":"2026-11-09T08:15:00Z","updatedAt":"2026-11-09T08:15:00Z"})");
  EXPECT_EQ(f.app.events(), std::vector{kChanged});
  EXPECT_EQ(f.ok("get_challenge", {{"id", "a"}}), c);
}

TEST_F(ChallengesTest, CreateRulesReportTheFirstFailureWithItsField) {
  // 118 ASCII letters plus 'ñ' and an emoji make 120 characters but 124 UTF-8 bytes, so accepting
  // this name shows the 120 limit counts characters; the first case adds one 'x' for 121
  // characters and is refused.
  const std::string name120 = std::string(118, 'a') + "ñ😀";
  EXPECT_EQ(create(daily("ok120", {{"name", name120}}))["name"], name120);
  // An end date equal to the start date is accepted as a one-day challenge.
  EXPECT_EQ(create(daily("one-day", {{"endDate", "2026-11-01"}, {"totalPeriods", nullptr}}))["id"],
            "one-day");
  // Clearing here keeps only the events of what follows, so the final count of one proves that
  // none of the refused cases emitted.
  f.app.clear_events();

  const std::string name_msg = "El nombre es obligatorio y debe tener entre 1 y 120 caracteres.";
  const std::string range_msg = "La fecha debe estar entre 1900-01-01 y 2100-12-31.";
  struct Case {
    Json extra;
    std::string field;
    std::string message;
  };
  // Each case breaks one rule, or several when it shows which rule is checked first. A
  // totalPeriods of 0 next to an endDate is reported as giving both, so presence is checked before
  // the minimum. A null totalPeriods with no endDate is reported on endDate.
  const Case cases[] = {
      {{{"name", name120 + "x"}}, "name", name_msg},
      {{{"name", "   "}}, "name", name_msg},
      {{{"startDate", "2026-02-30"}},
       "startDate",
       "La fecha '2026-02-30' no es válida; usa el formato AAAA-MM-DD."},
      {{{"endDate", "2026/12/01"}, {"totalPeriods", nullptr}},
       "endDate",
       "La fecha '2026/12/01' no es válida; usa el formato AAAA-MM-DD."},
      {{{"startDate", "1899-12-31"}}, "startDate", range_msg},
      {{{"endDate", "2101-01-01"}, {"totalPeriods", nullptr}}, "endDate", range_msg},
      {{{"endDate", "2026-12-01"}, {"totalPeriods", 0}},
       "endDate",
       "Indica una fecha de fin o un número de periodos, pero no ambos."},
      {{{"startDate", "2026-11-10"}, {"endDate", "2026-11-09"}, {"totalPeriods", nullptr}},
       "endDate",
       "La fecha de fin no puede ser anterior a la fecha de inicio."},
      {{{"totalPeriods", nullptr}},
       "endDate",
       "Debes indicar una fecha de fin o un número de periodos."},
      {{{"totalPeriods", 0}}, "totalPeriods", "El número de periodos debe ser al menos 1."},
      {{{"totalPeriods", -3}}, "totalPeriods", "El número de periodos debe ser al menos 1."},
      {{{"totalPeriods", 100001}},
       "totalPeriods",
       "El número de periodos no puede superar 100000; acorta el reto."},
      {{{"weeklyTarget", 0}}, "weeklyTarget", "El umbral semanal debe estar entre 1 y 7."},
      {{{"weeklyTarget", 8}, {"periodicity", "custom"}, {"intervalDays", 3}},
       "weeklyTarget",
       "El umbral semanal debe estar entre 1 y 7."},
      {{{"intervalDays", 0}, {"periodicity", "custom"}},
       "intervalDays",
       "El intervalo debe estar entre 1 y 365 días."},
      {{{"intervalDays", 366}}, "intervalDays", "El intervalo debe estar entre 1 y 365 días."},
      {{{"periodicity", "custom"}},
       "intervalDays",
       "Los retos personalizados necesitan un intervalo de al menos 2 días."},
      {{{"intervalDays", 2}},
       "intervalDays",
       "Los retos diarios y semanales no admiten un intervalo personalizado."},
      // Weekly target comes before the interval rules on create.
      {{{"intervalDays", 2}, {"weeklyTarget", 9}},
       "weeklyTarget",
       "El umbral semanal debe estar entre 1 y 7."},
      // ... and the date rules before the interval rules.
      {{{"intervalDays", 2}, {"totalPeriods", 0}},
       "totalPeriods",
       "El número de periodos debe ser al menos 1."},
  };
  // Every case reuses id "bad"; since each is refused, none of them takes the id away from the
  // next.
  for (const auto& c : cases) {
    Json e = create_error(daily("bad", c.extra));
    EXPECT_EQ(e["code"], "validation") << c.extra;
    EXPECT_EQ(e["message"], c.message) << c.extra;
    EXPECT_EQ(e["details"], Json({{"field", c.field}})) << c.extra;
  }
  // 100000 is the inclusive maximum. With ok120 and one-day this makes three stored challenges,
  // and it is the only event since the clear.
  EXPECT_EQ(create(daily("max", {{"totalPeriods", 100000}}))["totalPeriods"], 100000);
  EXPECT_EQ(f.ok("list_challenges").size(), 3u);
  EXPECT_EQ(f.app.events().size(), 1u);
}

TEST_F(ChallengesTest, CreateDecodingIsStrictAboutRequiredKeysTypesAndWords) {
  for (const Json& input :
       {daily("x", {{"name", "<absent>"}}), daily("x", {{"intervalDays", "1"}}),
        daily("x", {{"periodicity", "monthly"}}), daily("x", {{"missedPolicy", "<absent>"}}),
        daily("x", {{"intervalDays", 1.5}})}) {
    // Missing required keys, a string or fractional intervalDays, and an unknown periodicity word
    // fail while decoding. That failure comes back as a Plain outcome rather than a structured
    // validation error.
    EXPECT_EQ(f.call("create_challenge", {{"input", input}}).kind, CallOutcome::Kind::Plain)
        << input;
  }
  // Unknown keys are ignored.
  EXPECT_EQ(create(daily("x", {{"colour", "red"}}))["id"], "x");
}

TEST_F(ChallengesTest, DuplicateIdIsAConflict) {
  create(daily("a"));
  // Reusing an id is a conflict with a generic message and no details key, unlike validation
  // failures.
  EXPECT_EQ(create_error(daily("a")).dump(),
            R"({"code":"conflict","message":"unique constraint violation"})");
}

TEST_F(ChallengesTest, ListFiltersAndOrdersNewestFirstThenById) {
  create(daily("b"));
  create(daily("a"));
  // a and b share the 08:15 creation time; c is created later at 09:00.
  f.clock.set_now_utc("2026-11-09T09:00:00Z");
  create(daily("c"));
  f.ok("set_challenge_archived", {{"id", "b"}, {"archived", true}});
  auto ids = [this](const Json& args) {
    std::vector<std::string> out;
    for (const Json& c : f.ok("list_challenges", args)) out.push_back(c["id"]);
    return out;
  };
  // Newest createdAt comes first and ties go by ascending id, giving c, a, b. b stays last
  // although archiving it at 09:00 refreshed its updatedAt, so the order does not follow
  // updatedAt. An absent or null filter lists archived and active challenges alike.
  EXPECT_EQ(ids(Json::object()), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(ids({{"filter", nullptr}}), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(ids({{"filter", "active"}}), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(ids({{"filter", "archived"}}), (std::vector<std::string>{"b"}));
  // Filter words other than active and archived fail to decode.
  EXPECT_EQ(f.call("list_challenges", {{"filter", "open"}}).kind, CallOutcome::Kind::Plain);
}

TEST_F(ChallengesTest, UnknownIdsAreNotFoundAndEmitNothing) {
  const std::string msg = "challenge nope not found";
  EXPECT_EQ(f.error("get_challenge", {{"id", "nope"}})["message"], msg);
  EXPECT_EQ(f.error("update_challenge", {{"id", "nope"}, {"input", Json::object()}})["message"],
            msg);
  EXPECT_EQ(f.error("delete_challenge", {{"id", "nope"}})["message"], msg);
  Json e = f.error("set_challenge_archived", {{"id", "nope"}, {"archived", true}});
  // The not_found error carries no details key.
  EXPECT_EQ(e.dump(), R"({"code":"not_found","message":"challenge nope not found"})");
  EXPECT_TRUE(f.app.events().empty());
}

TEST_F(ChallengesTest, UpdateMergesKeepingAbsentAndClearingNull) {
  create(daily("a", {{"description", "Cada noche"}, {"weeklyTarget", 5}}));
  f.clock.set_now_utc("2026-11-10T07:00:00Z");
  // Absent keys keep their stored values (description), and null clears an optional field
  // (weeklyTarget). Null on periodicity leaves it at daily rather than clearing it. createdAt
  // stays, and updatedAt takes the moved clock.
  Json u = f.ok("update_challenge", {{"id", "a"},
                                     {"input",
                                      {{"name", "Leer más"},
                                       {"weeklyTarget", nullptr},
                                       {"missedPolicy", "mark_missed"},
                                       {"periodicity", nullptr}}}});
  EXPECT_EQ(u["name"], "Leer más");
  EXPECT_EQ(u["description"], "Cada noche");
  EXPECT_TRUE(u["weeklyTarget"].is_null());
  EXPECT_EQ(u["missedPolicy"], "mark_missed");
  EXPECT_EQ(u["periodicity"], "daily");
  EXPECT_EQ(u["createdAt"], "2026-11-09T08:15:00Z");
  EXPECT_EQ(u["updatedAt"], "2026-11-10T07:00:00Z");
}

TEST_F(ChallengesTest, UpdateChecksIntervalsBeforeDatesAndGuardsTheStructure) {
  create(daily("a"));
  // On update, the daily-with-interval rule is reported before the totalPeriods minimum, the
  // reverse of create.
  Json both = f.error("update_challenge",
                      {{"id", "a"}, {"input", {{"intervalDays", 2}, {"totalPeriods", 0}}}});
  EXPECT_EQ(both["details"]["field"], "intervalDays");

  // Once a period has a mark, name edits still pass, but switching from a period count to an end
  // date is a conflict; b, with no marks, accepts the same change.
  f.ok("set_period_status",
       {{"input", {{"challengeId", "a"}, {"periodIndex", 0}, {"status", "done"}}}});
  EXPECT_EQ(f.ok("update_challenge", {{"id", "a"}, {"input", {{"name", "Otro"}}}})["name"], "Otro");
  Json guarded =
      f.error("update_challenge",
              {{"id", "a"}, {"input", {{"endDate", "2026-12-31"}, {"totalPeriods", nullptr}}}});
  EXPECT_EQ(guarded["code"], "conflict");
  EXPECT_EQ(guarded["message"],
            "No se puede cambiar la estructura (inicio, periodicidad o duración) de un reto que "
            "ya tiene marcas.");

  create(daily("b"));
  EXPECT_EQ(f.ok("update_challenge",
                 {{"id", "b"},
                  {"input", {{"endDate", "2026-12-31"}, {"totalPeriods", nullptr}}}})["endDate"],
            "2026-12-31");
}

TEST_F(ChallengesTest, ArchiveKeepsFirstTimeAndDeleteTakesCheckinsAlong) {
  create(daily("a"));
  f.clock.set_now_utc("2026-11-09T10:00:00Z");
  f.ok("set_challenge_archived", {{"id", "a"}, {"archived", true}});
  f.clock.set_now_utc("2026-11-09T11:00:00Z");
  // Archiving an archived challenge keeps the first archivedAt but still refreshes updatedAt;
  // archiving with false clears archivedAt.
  Json twice = f.ok("set_challenge_archived", {{"id", "a"}, {"archived", true}});
  EXPECT_EQ(twice["archivedAt"], "2026-11-09T10:00:00Z");
  EXPECT_EQ(twice["updatedAt"], "2026-11-09T11:00:00Z");
  EXPECT_TRUE(
      f.ok("set_challenge_archived", {{"id", "a"}, {"archived", false}})["archivedAt"].is_null());

  f.ok("set_period_status",
       {{"input", {{"challengeId", "a"}, {"periodIndex", 0}, {"status", "done"}}}});
  f.app.clear_events();
  // Deleting returns null, emits one event and removes the challenge's checkins too, so the table,
  // which held only its mark, ends empty.
  EXPECT_TRUE(f.ok("delete_challenge", {{"id", "a"}}).is_null());
  EXPECT_EQ(f.app.events(), std::vector{kChanged});
  EXPECT_EQ(f.state->db.with([](SQLite::Database& db) {
    return db.execAndGet("SELECT count(*) FROM checkins").getInt();
  }),
            0);
}

TEST_F(ChallengesTest, ChallengesEnteredByHandLeaveRoomForTheMarksOfTheirRollover) {
  // Each of these owes the rollover 46333 missed days on 2026-11-09; four fit in what a backup
  // file may hold, with or without a rollover between them.
  auto old = [](const std::string& id, const std::string& policy = "mark_missed") {
    return daily(id,
                 {{"startDate", "1900-01-01"}, {"totalPeriods", 100000}, {"missedPolicy", policy}});
  };
  const std::string refused =
      R"({"code":"validation","message":"Con esta fecha de inicio el reto tendría 46333 periodos )"
      R"(pasados marcados como no cumplidos, y los datos superarían el máximo de 200000 marcas )"
      R"(que admite una copia de seguridad. Elige una fecha de inicio más reciente.",)"
      R"("details":{"field":"startDate"}})";
  for (const char* id : {"a", "b", "c"}) create(old(id));
  f.ok("today_snapshot");  // the rollover writes the marks of the first three
  create(old("d"));
  f.app.clear_events();

  EXPECT_EQ(create_error(old("e")).dump(), refused);
  // keep_pending owes the rollover nothing, so e is accepted; switching it to mark_missed is
  // refused just like creating it that way.
  create(old("e", "keep_pending"));
  auto update_error = [this](const std::string& id, const Json& input) {
    return f.error("update_challenge", {{"id", id}, {"input", input}}).dump();
  };
  EXPECT_EQ(update_error("e", {{"missedPolicy", "mark_missed"}}), refused);
  // A change that adds nothing to the rollover is never refused.
  EXPECT_EQ(f.ok("update_challenge", {{"id", "d"}, {"input", {{"name", "Otro"}}}})["name"], "Otro");

  // Archiving d takes its marks out of the count, which lets e switch to mark_missed. Unarchiving
  // d would add them back, so it is refused and archivedAt stays as it was.
  f.ok("set_challenge_archived", {{"id", "d"}, {"archived", true}});
  f.ok("update_challenge", {{"id", "e"}, {"input", {{"missedPolicy", "mark_missed"}}}});
  EXPECT_EQ(f.error("set_challenge_archived", {{"id", "d"}, {"archived", false}}).dump(), refused);
  EXPECT_EQ(f.ok("get_challenge", {{"id", "d"}})["archivedAt"], "2026-11-09T08:15:00Z");

  // A later start leaves room.
  EXPECT_EQ(
      create(daily("f", {{"startDate", "2026-01-01"}, {"missedPolicy", "mark_missed"}}))["id"],
      "f");
  f.clock.advance_days(1);  // the next day's rollover writes what the four active ones owe
  f.ok("today_snapshot");
  // On 2026-11-10 each of a, b, c and e has 46334 past days, all missed, and f's 30 periods from
  // 2026-01-01 have all ended. d is archived and gets no marks: 4 × 46334 + 30 = 185366.
  EXPECT_EQ(f.state->db.with([](SQLite::Database& db) {
    return db.execAndGet("SELECT COUNT(*) FROM checkins").getInt64();
  }),
            4 * 46334 + 30);
}

}  // namespace
}  // namespace brivel
