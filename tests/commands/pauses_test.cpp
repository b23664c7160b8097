// Skipped periods, pauses and notes through the router.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "notify/scheduler.hpp"
#include "repo/today.hpp"
#include "support/challenge_test.hpp"

namespace brivel {
namespace {

// Today is Monday 2026-11-09 in the fixture's clock.
class PausesTest : public testing::ChallengeTest {
 protected:
  // Passes challenge and end as Json so that a null challenge makes the pause apply to every
  // challenge and a null end leaves it open; f.ok returns the created pause record.
  Json pause(const std::string& id, Json challenge, const std::string& start, Json end) {
    return f.ok("create_pause", {{"input",
                                  {{"id", id},
                                   {"challengeId", std::move(challenge)},
                                   {"startDate", start},
                                   {"endDate", std::move(end)}}}});
  }
  // Wraps f.error for creations that must be refused, returning the error object so tests can read
  // its code, message and details.
  Json create_error(Json input) { return f.error("create_pause", {{"input", std::move(input)}}); }
  // "index status[ paused][ note]" for each period of a challenge.
  std::vector<std::string> periods(const std::string& id) {
    std::vector<std::string> out;
    for (const Json& p : f.ok("list_challenge_periods", {{"id", id}})) {
      std::string row =
          std::to_string(p["periodIndex"].get<int>()) + " " + p["status"].get<std::string>();
      // A present but false flag renders as "paused=false" rather than vanishing, so a stray false
      // stays visible; a paused period with the flag reads e.g. "2 paused paused", status then
      // flag.
      if (p.contains("paused")) row += p["paused"] == true ? " paused" : " paused=false";
      if (p.contains("note")) row += " \"" + p["note"].get<std::string>() + "\"";
      out.push_back(row);
    }
    return out;
  }
  // Returns the raw value of f.call rather than f.ok, so the same helper yields the note record on
  // success and the error object on refusal, as the 500-character and period checks below rely on.
  Json note(const std::string& id, std::int64_t index, Json text) {
    return f
        .call("set_period_note",
              {{"input", {{"challengeId", id}, {"periodIndex", index}, {"note", text}}}})
        .value;
  }
  // With the default empty object no filter is sent; the ids come back in the order list_pauses
  // returns them.
  std::vector<std::string> pause_ids(Json args = Json::object()) {
    std::vector<std::string> out;
    for (const Json& p : f.ok("list_pauses", args)) out.push_back(p["id"]);
    return out;
  }
  // Every stats call covers the whole of November, so totals and streaks span all periods of the
  // challenges created here.
  Json stats(const std::string& id) {
    return f.ok("stats_challenge",
                {{"challengeId", id}, {"range", {{"from", "2026-11-01"}, {"to", "2026-11-30"}}}});
  }
};

TEST_F(PausesTest, CreateListUpdateAndDeleteWithTheirEvents) {
  challenge("a", "daily", "2026-11-01");
  challenge("b", "daily", "2026-11-01");
  // Dropping the events from creating the challenges leaves only those of the pause commands for
  // the count at the end.
  f.app.clear_events();

  // Both timestamps come from the fixture clock, 08:15 UTC on the fixture's today, until the clock
  // is moved below.
  EXPECT_EQ(pause("p2", "a", "2026-11-20", "2026-11-22").dump(),
            R"({"id":"p2","challengeId":"a","startDate":"2026-11-20","endDate":"2026-11-22",)"
            R"("createdAt":"2026-11-09T08:15:00Z","updatedAt":"2026-11-09T08:15:00Z"})");
  EXPECT_EQ(pause("p1", nullptr, "2026-11-20", nullptr).dump(),
            R"({"id":"p1","challengeId":null,"startDate":"2026-11-20","endDate":null,)"
            R"("createdAt":"2026-11-09T08:15:00Z","updatedAt":"2026-11-09T08:15:00Z"})");
  // Absent challengeId and endDate: every challenge, no end.
  Json bare = f.ok("create_pause", {{"input", {{"id", "p0"}, {"startDate", "2026-12-01"}}}});
  EXPECT_TRUE(bare["challengeId"].is_null());
  EXPECT_TRUE(bare["endDate"].is_null());
  pause("p3", "b", "2026-11-10", "2026-11-10");

  // The expected order follows startDate (11-10, 11-20, 11-20, 12-01), with the two pauses
  // starting 11-20 listed p1 before p2.
  EXPECT_EQ(pause_ids(), (std::vector<std::string>{"p3", "p1", "p2", "p0"}));
  // Filtering by a challenge also returns the global pauses p1 and p0, whose challengeId is null.
  EXPECT_EQ(pause_ids({{"challengeId", "a"}}), (std::vector<std::string>{"p1", "p2", "p0"}));
  EXPECT_EQ(pause_ids({{"challengeId", "b"}}), (std::vector<std::string>{"p3", "p1", "p0"}));
  // A null challengeId filter acts as no filter, returning all four pauses.
  EXPECT_EQ(pause_ids({{"challengeId", nullptr}}).size(), 4u);

  // Moving the clock to 09:00 makes the update visible in updatedAt while createdAt keeps 08:15.
  f.clock.set(Date::ymd(2026, 11, 9), {9, 0, 0});
  // An explicit null endDate clears the end, unlike an absent key, which the later updates show
  // leaves the field as it was.
  Json updated = f.ok("update_pause", {{"id", "p2"}, {"input", {{"endDate", nullptr}}}});
  EXPECT_EQ(updated.dump(),
            R"({"id":"p2","challengeId":"a","startDate":"2026-11-20","endDate":null,)"
            R"("createdAt":"2026-11-09T08:15:00Z","updatedAt":"2026-11-09T09:00:00Z"})");
  updated =
      f.ok("update_pause",
           {{"id", "p2"}, {"input", {{"challengeId", nullptr}, {"startDate", "2026-11-01"}}}});
  EXPECT_TRUE(updated["challengeId"].is_null());
  EXPECT_EQ(updated["startDate"], "2026-11-01");
  // Only challengeId is sent, so startDate keeps the 11-01 set just before and endDate stays null.
  updated = f.ok("update_pause", {{"id", "p2"}, {"input", {{"challengeId", "b"}}}});
  EXPECT_EQ(updated["challengeId"], "b");
  EXPECT_EQ(updated["startDate"], "2026-11-01");
  EXPECT_TRUE(updated["endDate"].is_null());

  EXPECT_TRUE(f.ok("delete_pause", {{"id", "p2"}}).is_null());
  EXPECT_EQ(pause_ids(), (std::vector<std::string>{"p3", "p1", "p0"}));
  // Deleting a challenge takes its own pauses along, not the global ones.
  f.ok("delete_challenge", {{"id", "b"}});
  // p2 is already gone, and p3 belonged to b, so only the global p1 and p0 remain.
  EXPECT_EQ(pause_ids(), (std::vector<std::string>{"p1", "p0"}));

  const std::vector<testing::RecordedEvent> events = f.app.events();
  ASSERT_EQ(events.size(), 9u);  // four creations, three updates, one deletion, the challenge's
  for (const auto& e : events) {
    EXPECT_EQ(e.name, "data-changed");
    // Pause changes are announced with the challenges scope, the same as the challenge deletion.
    EXPECT_EQ(e.payload.dump(), R"({"scope":"challenges"})");
  }
}

TEST_F(PausesTest, RefusalsChangeNothingAndEmitNothing) {
  challenge("a", "daily", "2026-11-01");
  pause("p", "a", "2026-11-20", "2026-11-25");
  f.app.clear_events();

  // End 11-19 before start 11-20 is refused as validation, and details name endDate as the field
  // at fault.
  Json e = create_error(
      {{"id", "q"}, {"challengeId", "a"}, {"startDate", "2026-11-20"}, {"endDate", "2026-11-19"}});
  EXPECT_EQ(e.dump(), R"({"code":"validation","message":"La fecha de fin de la pausa no puede )"
                      R"(ser anterior a la de inicio.","details":{"field":"endDate"}})");
  // 2026-02-30 has the right shape but no such calendar day, so the date check is by calendar, not
  // just by pattern.
  e = create_error({{"id", "q"}, {"startDate", "2026-02-30"}});
  EXPECT_EQ(e["details"]["field"], "startDate");
  EXPECT_EQ(e["message"], "La fecha '2026-02-30' no es válida; usa el formato AAAA-MM-DD.");
  // A date without dashes is refused too, reported against endDate.
  e = create_error({{"id", "q"}, {"startDate", "2026-11-20"}, {"endDate", "20261121"}});
  EXPECT_EQ(e["details"]["field"], "endDate");
  e = create_error({{"id", "q"}, {"challengeId", "zz"}, {"startDate", "2026-11-20"}});
  EXPECT_EQ(e.dump(), R"({"code":"not_found","message":"challenge zz not found"})");
  // Reusing the id of the existing pause p is a conflict, even though this pause would be global.
  e = create_error({{"id", "p"}, {"startDate", "2026-11-20"}});
  EXPECT_EQ(e["code"], "conflict");

  // Moving the start to 11-26 past the stored end 11-25 is checked against the merged record, so
  // the error names endDate.
  e = f.error("update_pause", {{"id", "p"}, {"input", {{"startDate", "2026-11-26"}}}});
  EXPECT_EQ(e["details"]["field"], "endDate");
  e = f.error("update_pause", {{"id", "p"}, {"input", {{"challengeId", "zz"}}}});
  EXPECT_EQ(e["code"], "not_found");
  e = f.error("update_pause", {{"id", "nope"}, {"input", Json::object()}});
  EXPECT_EQ(e.dump(), R"({"code":"not_found","message":"pause nope not found"})");
  e = f.error("delete_pause", {{"id", "nope"}});
  EXPECT_EQ(e.dump(), R"({"code":"not_found","message":"pause nope not found"})");
  EXPECT_EQ(f.error("list_pauses", {{"challengeId", "zz"}})["code"], "not_found");

  // A missing required field fails in decoding, before the command runs, and comes back as plain
  // text rather than a structured error.
  CallOutcome missing = f.call("create_pause", {{"input", {{"id", "q"}}}});
  EXPECT_EQ(missing.kind, CallOutcome::Kind::Plain);
  EXPECT_EQ(missing.plain,
            "missing field `startDate` (argument `input` of command `create_pause`)");

  // With only pause p stored, the unfiltered list equals the list for a, and the next line shows
  // the refused update left its end at 11-25.
  EXPECT_EQ(f.ok("list_pauses").dump(), f.ok("list_pauses", {{"challengeId", "a"}}).dump());
  EXPECT_EQ(f.ok("list_pauses")[0]["endDate"], "2026-11-25");
  EXPECT_TRUE(f.app.events().empty());
}

TEST_F(PausesTest, SkippedIsAThirdStatusSetAndClearedLikeTheOthers) {
  challenge("d", "daily", "2026-11-05");
  // Challenge d starts 11-05, so today is period 4; periods 0, 1 and 3 are done and period 2
  // (11-07) is about to be skipped.
  for (int i : {0, 1, 3}) mark("d", i);
  Json skipped =
      f.ok("set_period_status",
           {{"input", {{"challengeId", "d"}, {"periodIndex", 2}, {"status", "skipped"}}}});
  EXPECT_EQ(skipped["status"], "skipped");
  EXPECT_EQ(skipped["periodStart"], "2026-11-07");
  EXPECT_EQ(periods("d"),
            (std::vector<std::string>{"0 done", "1 done", "2 skipped", "3 done", "4 pending"}));
  // The streak runs 3 across done 0, 1, skipped 2 and done 3, so a skipped period neither adds nor
  // breaks it; today's pending period does not break it either.
  EXPECT_EQ(stats("d")["currentStreak"], 3);
  EXPECT_EQ(stats("d")["total"], 4);  // five periods, one skipped

  // Only done, missed and skipped can be set; paused is derived from pauses, so asking for it
  // fails in decoding as plain text.
  CallOutcome bogus =
      f.call("set_period_status",
             {{"input", {{"challengeId", "d"}, {"periodIndex", 4}, {"status", "paused"}}}});
  EXPECT_EQ(bogus.kind, CallOutcome::Kind::Plain);
  EXPECT_EQ(bogus.plain,
            "unknown variant `paused`, expected one of `done`, `missed`, `skipped` (argument "
            "`input` of command `set_period_status`)");

  f.ok("clear_period_status", {{"input", {{"challengeId", "d"}, {"periodIndex", 2}}}});
  EXPECT_EQ(periods("d")[2], "2 pending");
  // With period 2 pending again it breaks the run, leaving only period 3 in the current streak.
  EXPECT_EQ(stats("d")["currentStreak"], 1);
}

TEST_F(PausesTest, NotesAreTrimmedBoundedAndIndependentOfTheMark) {
  // Daily from 11-05 to 11-20 gives periods 0 to 15, and today 11-09 is period 4.
  challenge("d", "daily", "2026-11-05", {{"endDate", "2026-11-20"}});
  mark("d", 1);
  f.app.clear_events();

  // Leading and trailing whitespace, including the newline, is removed before the note is stored
  // and returned.
  EXPECT_EQ(note("d", 1, "  Corrí 5 km \n").dump(),
            R"({"challengeId":"d","periodIndex":1,"note":"Corrí 5 km"})");
  // A note can be set on a period that has no mark.
  EXPECT_EQ(note("d", 2, "sin marca")["note"], "sin marca");
  EXPECT_EQ(periods("d")[1], "1 done \"Corrí 5 km\"");
  EXPECT_EQ(periods("d")[2], "2 pending \"sin marca\"");
  EXPECT_EQ(periods("d")[0], "0 pending");

  // The note survives clearing the mark; null and blank clear the note.
  f.ok("clear_period_status", {{"input", {{"challengeId", "d"}, {"periodIndex", 1}}}});
  EXPECT_EQ(periods("d")[1], "1 pending \"Corrí 5 km\"");
  EXPECT_TRUE(note("d", 1, nullptr)["note"].is_null());
  EXPECT_TRUE(note("d", 2, " \t ")["note"].is_null());
  EXPECT_EQ(periods("d")[1], "1 pending");
  EXPECT_EQ(periods("d")[2], "2 pending");

  // 500 characters of two bytes each pass; one more does not.
  std::string longest;
  // 500 two-byte characters make 1000 bytes and pass, so the limit counts characters, not bytes.
  for (int i = 0; i < 500; ++i) longest += "ñ";
  EXPECT_EQ(note("d", 0, longest)["note"], longest);
  Json e = note("d", 0, longest + "ñ");
  EXPECT_EQ(e.dump(), R"({"code":"validation","message":"La nota no puede superar los 500 )"
                      R"(caracteres.","details":{"field":"note"}})");
  // Period 5 starts 11-10, after today 11-09, so it has not begun yet.
  EXPECT_EQ(note("d", 5, "x")["message"], "El periodo indicado todavía no ha comenzado.");
  // Period 16 would start 11-21, past the end date 11-20, so it does not exist in this challenge.
  EXPECT_EQ(note("d", 16, "x")["message"], "El periodo indicado no existe en este reto.");
  EXPECT_EQ(note("zz", 0, "x")["message"], "challenge zz not found");
  EXPECT_EQ(
      f.call("set_period_note", {{"input", {{"challengeId", "d"}, {"periodIndex", 0}}}}).plain,
      "missing field `note` (argument `input` of command `set_period_note`)");
  // The notes set at 176, 178 and 194 and cleared at 186 and 187 make five, plus the status
  // clearing; the refused calls add none.
  EXPECT_EQ(f.app.events().size(), 6u);  // the five notes set or cleared and the clearing
}

TEST_F(PausesTest, APauseStartedInThePastExcusesThePeriodsTheRolloverMarkedMissed) {
  // Daily from 11-01 gives periods 0 to 8 up to today 11-09, and mark_missed lets the rollover
  // mark unmarked past periods as missed.
  challenge("d", "daily", "2026-11-01", {{"totalPeriods", 100}, {"missedPolicy", "mark_missed"}});
  for (int i : {0, 1, 5, 6}) mark("d", i);
  // The rollover of today marks 2, 3, 4 and 7 missed.
  EXPECT_EQ(periods("d")[3], "3 missed");
  // Before the pause the best run is two, 0 and 1 or 5 and 6, split by the missed 2 to 4.
  EXPECT_EQ(stats("d")["maxStreak"], 2);

  // Back from a holiday: the days 2 to 4 (2026-11-03 to 05) are paused after the fact.
  pause("p", nullptr, "2026-11-03", "2026-11-05");
  // The covered periods take the status paused and carry the paused flag, hiding the missed marks
  // the rollover set.
  EXPECT_EQ(periods("d"), (std::vector<std::string>{"0 done", "1 done", "2 paused paused",
                                                    "3 paused paused", "4 paused paused", "5 done",
                                                    "6 done", "7 missed", "8 pending"}));
  Json s = stats("d");
  // The paused periods bridge the gap, joining 0, 1, 5 and 6 into a run of four.
  EXPECT_EQ(s["maxStreak"], 4);
  // Nine periods less the three paused leave 6 counted: 0, 1, 5, 6, the missed 7 and today's 8.
  EXPECT_EQ(s["total"], 6);
  EXPECT_EQ(s["done"], 4);
  // Without the pause the marks count again.
  f.ok("delete_pause", {{"id", "p"}});
  // The missed marks on 2 to 4 come back once the pause is deleted, so all nine periods count
  // again.
  EXPECT_EQ(stats("d")["total"], 9);
}

TEST_F(PausesTest, APauseWithoutAnEndKeepsTheRolloverAwayUntilResumed) {
  challenge("d", "daily", "2026-11-01", {{"totalPeriods", 100}, {"missedPolicy", "mark_missed"}});
  // The weekly challenge starts Monday 11-02, so its week 0 is 11-02 to 11-08, which is marked
  // done.
  challenge("w", "weekly", "2026-11-02", {{"totalPeriods", 10}, {"missedPolicy", "mark_missed"}});
  for (int i = 0; i < 8; ++i) mark("d", i);
  mark("w", 0);
  // The open-ended global pause starts today, 11-09, and holds until an end is set.
  pause("p", nullptr, "2026-11-09", nullptr);

  // Away for two weeks: nothing is marked missed, done today still counts.
  f.clock.set(Date::ymd(2026, 11, 23));
  // Period 15 is 11-16, inside the open pause, so it is paused rather than missed.
  EXPECT_EQ(periods("d")[15], "15 paused paused");
  // Weeks 1 to 3 start 11-09, 11-16 and 11-23, all inside the open pause.
  EXPECT_EQ(periods("w"), (std::vector<std::string>{"0 done", "1 paused paused", "2 paused paused",
                                                    "3 paused paused"}));
  mark("d", 22);
  // Marking a paused period keeps it done while the paused flag stays on it.
  EXPECT_EQ(periods("d")[22], "22 done paused");
  // The eight done days 0 to 7 plus done 22 count 9, with the paused 8 to 21 bridging.
  EXPECT_EQ(stats("d")["currentStreak"], 9);

  // Resumed on Monday 23: the pause ends yesterday; from tomorrow on, the rollover marks again.
  f.ok("update_pause", {{"id", "p"}, {"input", {{"endDate", "2026-11-22"}}}});
  EXPECT_EQ(periods("d")[22], "22 done");
  // The week starting 11-23 now lies after the pause's end 11-22, so it is plain pending.
  EXPECT_EQ(periods("w")[3], "3 pending");
  f.clock.set(Date::ymd(2026, 11, 25));
  // Period 23 (11-24) lies after the pause and before today 11-25, so the rollover marks it
  // missed.
  EXPECT_EQ(periods("d")[23], "23 missed");
  EXPECT_EQ(periods("d")[21], "21 paused paused");
  // Periods 0 to 24 make 25, less the 14 paused days 8 to 21, giving 11.
  EXPECT_EQ(stats("d")["total"], 11);  // 0..7, 22, 23 and today's 24
}

TEST_F(PausesTest, TheRolloverLeavesPausedPeriodsOfEveryPeriodicityUnmarked) {
  // From Monday 2026-10-05, today Monday 2026-11-09; every period before today's is settled.
  // Pauses: 2026-10-07 .. 10 and 2026-10-27 .. 29.
  challenge("daily", "daily", "2026-10-05",
            {{"totalPeriods", 100}, {"missedPolicy", "mark_missed"}});
  challenge("weekly", "weekly", "2026-10-05",
            {{"totalPeriods", 10}, {"missedPolicy", "mark_missed"}});
  f.ok("create_challenge", {{"input",
                             {{"id", "every3"},
                              {"name", "every3"},
                              {"periodicity", "custom"},
                              {"intervalDays", 3},
                              {"startDate", "2026-10-05"},
                              {"totalPeriods", 100},
                              {"missedPolicy", "mark_missed"}}}});
  // Both pauses lie wholly in the past, so by today the rollover has settled every earlier period.
  pause("p", nullptr, "2026-10-07", "2026-10-10");
  pause("q", nullptr, "2026-10-27", "2026-10-29");
  const std::pair<const char*, std::vector<int>> cases[] = {
      // The days 2 to 5 and 22 to 24.
      {"daily", {2, 3, 4, 5, 22, 23, 24}},
      // Week 0 (10-05 .. 11) has four paused days; week 3 (10-26 .. 11-01) only three.
      {"weekly", {0}},
      // 10-05 .. 07 has one paused day, 10-08 .. 10 three; 10-26 .. 28 two, 10-29 .. 31 one.
      {"every3", {1, 7}},
  };
  for (const auto& [id, expected] : cases) {
    std::vector<int> unmarked;
    for (const Json& p : f.ok("list_challenge_periods", {{"id", id}})) {
      // Collects the periods that carry the paused flag but were not marked missed, that is, the
      // ones the pause excused.
      if (p["status"] != "missed" && p.contains("paused")) unmarked.push_back(p["periodIndex"]);
      // No pause holds today, so a pending period must never carry the paused flag.
      if (p["status"] == "pending") EXPECT_FALSE(p.contains("paused")) << id;
    }
    // The expectations agree with a period being excused when more than half its days are paused:
    // 4 of 7, 3 of 3 and 2 of 3 are, 3 of 7 and 1 of 3 are not.
    EXPECT_EQ(unmarked, expected) << id;
  }
}

TEST_F(PausesTest, TheRecordsOfAPausedChallengeCarryThePauseThatHoldsToday) {
  challenge("a", "daily", "2026-11-01");
  challenge("b", "weekly", "2026-11-02");
  // Keeps the record of a before any pause exists, to compare against once no pause holds today.
  const std::string plain = f.ok("get_challenge", {{"id", "a"}}).dump();
  // A pause that ended 11-03 does not hold today and adds nothing to the record.
  pause("past", "a", "2026-11-01", "2026-11-03");
  pause("own", "a", "2026-11-08", "2026-11-12");
  pause("all", nullptr, "2026-11-10", "2026-11-15");
  // a: 11-08 .. 11-15 merged; b: 11-10 .. 11-15, which does not hold today.
  EXPECT_EQ(f.ok("get_challenge", {{"id", "a"}})["pause"].dump(),
            R"({"startDate":"2026-11-08","endDate":"2026-11-15"})");
  EXPECT_FALSE(f.ok("get_challenge", {{"id", "b"}}).contains("pause"));
  Json list = f.ok("list_challenges");
  // The list entry for a carries the same pause object as get_challenge.
  EXPECT_EQ(list[0]["id"], "a");
  EXPECT_EQ(list[0]["pause"], f.ok("get_challenge", {{"id", "a"}})["pause"]);
  EXPECT_FALSE(list[1].contains("pause"));
  // Archiving and renaming return records that keep carrying the pause that holds today.
  Json archived = f.ok("set_challenge_archived", {{"id", "a"}, {"archived", true}});
  EXPECT_EQ(archived["pause"]["startDate"], "2026-11-08");
  Json renamed = f.ok("update_challenge", {{"id", "a"}, {"input", {{"name", "A"}}}});
  EXPECT_EQ(renamed["pause"]["endDate"], "2026-11-15");
  // Without a pause that holds today, the record is what it was, key for key.
  f.ok("delete_pause", {{"id", "own"}});
  f.ok("update_challenge", {{"id", "a"}, {"input", {{"name", "a"}}}});
  Json back = f.ok("get_challenge", {{"id", "a"}});
  // The updates changed updatedAt and archiving set archivedAt, so both are reset to let every
  // other key be compared to the original record.
  back["updatedAt"] = Json::parse(plain)["updatedAt"];
  back["archivedAt"] = nullptr;
  EXPECT_EQ(back.dump(), plain);

  // An open global pause starting today applies to a challenge created afterwards as well.
  pause("open", nullptr, "2026-11-09", nullptr);
  Json created = f.ok("create_challenge", {{"input",
                                            {{"id", "c"},
                                             {"name", "c"},
                                             {"periodicity", "daily"},
                                             {"intervalDays", 1},
                                             {"startDate", "2026-11-09"},
                                             {"totalPeriods", 5},
                                             {"missedPolicy", "keep_pending"}}}});
  EXPECT_EQ(created["pause"].dump(), R"({"startDate":"2026-11-09","endDate":null})");
}

TEST_F(PausesTest, TodayLeavesExcusedChallengesOutOfItsCountsAndTheReminder) {
  challenge("a", "daily", "2026-11-01");
  challenge("b", "daily", "2026-11-01");
  challenge("c", "daily", "2026-11-01");
  challenge("d", "daily", "2026-11-01");
  // Marks 0 to 7 (11-01 to 11-08) for all four, leaving today, period 8, to be set per challenge.
  for (const char* id : {"a", "b", "c", "d"}) {
    for (int i = 0; i < 8; ++i) mark(id, i);
  }
  // a is paused today by its own pause, b is skipped today, c is paused today but done, and d is
  // left pending.
  pause("p", "a", "2026-11-09", "2026-11-10");
  mark("b", 8, "skipped");
  pause("q", "c", "2026-11-09", "2026-11-09");
  mark("c", 8);

  Json s = f.ok("today_snapshot");
  const Json& entries = s["challenges"];
  EXPECT_EQ(entries[0]["status"], "paused");
  EXPECT_EQ(entries[0]["pause"].dump(), R"({"startDate":"2026-11-09","endDate":"2026-11-10"})");
  // A paused challenge can still be marked today, and its streak stays at the eight past days.
  EXPECT_EQ(entries[0]["canMark"], true);
  EXPECT_EQ(entries[0]["currentStreak"], 8);
  EXPECT_EQ(entries[1]["status"], "skipped");
  EXPECT_FALSE(entries[1].contains("pause"));
  EXPECT_EQ(entries[2]["status"], "done");  // done in a pause: the credit counts
  EXPECT_EQ(entries[2]["isDone"], true);
  // c's done today counts despite the pause, raising its streak from 8 to 9.
  EXPECT_EQ(entries[2]["currentStreak"], 9);
  EXPECT_EQ(entries[3]["status"], "pending");
  EXPECT_FALSE(entries[3].contains("pause"));
  // Only c and d count today: a is excused by its pause and b by the skip; c is the one done.
  EXPECT_EQ(s["summary"]["total"], 2);
  EXPECT_EQ(s["summary"]["done"], 1);
  // Only d is still pending today, so it alone feeds the pending alert.
  EXPECT_EQ(s["alerts"]["pendingTodayCount"], 1);
  EXPECT_EQ(s["summary"]["currentStreak"], 8);

  // Builds the snapshot straight from the database inside the lock and counts reminder items from
  // it, checking that the reminder leaves out the excused challenges too.
  const ReminderCounts counts = f.state->db.with([&](SQLite::Database& db) {
    return count_reminder_items(build_today_snapshot(db, f.clock.today(), f.clock.now_utc()));
  });
  EXPECT_EQ(counts.pending_challenges, 1);

  // a and b count 8 of 9 days, c and d all 9, of which d has 8 done.
  Json overview =
      f.ok("stats_overview", {{"range", {{"from", "2026-11-01"}, {"to", "2026-11-09"}}}});
  // Nine days for four challenges make 36 periods, less today for a and b gives 34, of which 8 + 8
  // + 9 + 8 = 33 are done.
  EXPECT_NEAR(overview["percentage"].get<double>(), 100.0 * 33 / 34, 1e-4);
  EXPECT_EQ(overview["currentStreak"], 8);
  // This week so far: today's periods, of which a and b are excused.
  Json week = f.ok("stats_series", {{"granularity", "weekly"}, {"buckets", 1}})[0];
  EXPECT_EQ(week["done"], 1);
  EXPECT_EQ(week["total"], 2);
}

}  // namespace
}  // namespace brivel
