/*
 * Tests parse_backup, which turns the text of a backup file into a BackupFile. The valid inputs
 * come from sample_backup (version 1) and sample_backup_v2. Each failing case edits one sample and
 * expects a Validation error with one fixed message. A cause in its details names the problem and
 * its JSON path, such as data.tasks[1].priority. Unknown or duplicate keys, missing required keys,
 * wrong types, unknown words, impossible dates, integers out of range, trailing text and bad UTF-8
 * are refused. Layout, key order and absent optional keys are accepted. The version number decides
 * which data keys and status words are allowed.
 */
#include "logic/backup_reader.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/backup_sample.hpp"
#include "support/logic_printers.hpp"

namespace brivel {
namespace {

using testing::sample_backup;
using testing::sample_backup_v2;

// The cause of the structure error for `text`, or a failure when the text is accepted.
std::string cause_of(const std::string& text) {
  // Every refusal must carry the shared code and message, so each failing case also checks them;
  // only the cause differs from case to case.
  try {
    parse_backup(text);
  } catch (const AppError& e) {
    EXPECT_EQ(e.code(), ErrorCode::Validation);
    EXPECT_EQ(e.message(), kBackupStructureMessage);
    // The two bracketed sentinels can never equal a real cause, so a missing cause or an accepted
    // text fails the caller's comparison.
    if (!e.details() || !e.details()->contains("cause")) return "(no cause)";
    return (*e.details())["cause"].get<std::string>();
  }
  return "(accepted)";
}

TEST(BackupReaderTest, ReadsEveryFieldOfAValidFile) {
  // The sample's values are checked one by one, across two challenges, two check-ins and two
  // tasks, so each optional field is seen both absent and present.
  BackupFile f = parse_backup(sample_backup().dump());
  EXPECT_EQ(f.format, "brivel-backup");
  EXPECT_EQ(f.version, 1u);
  EXPECT_EQ(f.exported_at, "2026-11-09T08:15:00Z");
  EXPECT_EQ(f.app_version, "1.0.1");
  ASSERT_EQ(f.data.challenges.size(), 2u);
  const Challenge& read = f.data.challenges[0];
  EXPECT_EQ(read.id, "c-read");
  EXPECT_EQ(read.fields.name, "Leer");
  // Accented text is read back exactly as stored.
  EXPECT_EQ(read.fields.description, "20 páginas");
  EXPECT_EQ(read.fields.periodicity, Periodicity::Daily);
  EXPECT_EQ(read.fields.interval_days, 1);
  EXPECT_EQ(read.fields.start_date, "2026-11-01");
  EXPECT_EQ(read.fields.end_date, std::nullopt);
  EXPECT_EQ(read.fields.total_periods, 30);
  EXPECT_EQ(read.fields.weekly_target, std::nullopt);
  EXPECT_EQ(read.fields.missed_policy, MissedPolicy::KeepPending);
  EXPECT_EQ(read.archived_at, std::nullopt);
  EXPECT_EQ(read.created_at, "2026-11-01T08:00:00Z");
  EXPECT_EQ(read.updated_at, "2026-11-02T08:00:00Z");
  const Challenge& run = f.data.challenges[1];
  EXPECT_EQ(run.fields.periodicity, Periodicity::Custom);
  EXPECT_EQ(run.fields.end_date, "2026-12-31");
  EXPECT_EQ(run.fields.weekly_target, 2);
  EXPECT_EQ(run.fields.missed_policy, MissedPolicy::MarkMissed);
  EXPECT_EQ(run.archived_at, "2026-11-05T10:00:00Z");
  ASSERT_EQ(f.data.checkins.size(), 2u);
  // The second check-in is a missed mark for the custom challenge, covering 7 to 9 October, marked
  // the following day.
  EXPECT_EQ(f.data.checkins[1].id, 120);
  EXPECT_EQ(f.data.checkins[1].challenge_id, "c-run");
  EXPECT_EQ(f.data.checkins[1].period_index, 2);
  EXPECT_EQ(f.data.checkins[1].period_start, "2026-10-07");
  EXPECT_EQ(f.data.checkins[1].period_end, "2026-10-09");
  EXPECT_EQ(f.data.checkins[1].status, PeriodStatus::Missed);
  EXPECT_EQ(f.data.checkins[1].marked_at, "2026-10-10T06:00:00Z");
  EXPECT_EQ(f.data.checkins[1].marked_on, "2026-10-10");
  ASSERT_EQ(f.data.tasks.size(), 2u);
  EXPECT_EQ(f.data.tasks[0].due_date, Date::ymd(2026, 11, 10));
  EXPECT_EQ(f.data.tasks[0].priority, Priority::High);
  EXPECT_EQ(f.data.tasks[1].notes, "antes de las 12");
  EXPECT_EQ(f.data.tasks[1].completed_at, "2026-11-07T12:00:00Z");
  EXPECT_EQ(f.data.settings.theme, Theme::Dark);
  EXPECT_TRUE(f.data.settings.notifications_enabled);
  EXPECT_EQ(f.data.settings.reminder_time, "07:30");
}

TEST(BackupReaderTest, AcceptsAnyLayoutAndAbsentOptionalKeys) {
  Json compact = sample_backup();
  Json absent = compact;
  // Absent optional keys must read the same as the sample's own null values, so all four texts
  // give the same empty fields.
  for (const char* key : {"endDate", "weeklyTarget", "archivedAt"}) {
    absent["data"]["challenges"][0].erase(key);
  }
  absent["data"]["tasks"][0].erase("notes");
  absent["data"]["tasks"][0].erase("completedAt");
  for (const std::string& text : {compact.dump(), compact.dump(4),
                                  "\r\n\t " + compact.dump(1, '\t') + " \n\n", absent.dump()}) {
    BackupFile f = parse_backup(text);
    EXPECT_EQ(f.data.challenges[0].fields.end_date, std::nullopt);
    EXPECT_EQ(f.data.challenges[0].archived_at, std::nullopt);
    EXPECT_EQ(f.data.tasks[0].notes, std::nullopt);
    EXPECT_EQ(f.data.tasks.size(), 2u);
  }
}

TEST(BackupReaderTest, TimestampsAreKeptExactlyAsWritten) {
  Json j = sample_backup();
  // The reader stores timestamp text without checking its form. A space separator, a numeric
  // offset, or plain words all pass through unchanged.
  j["data"]["challenges"][0]["createdAt"] = "2026-11-09 08:00:00+01:00";
  j["exportedAt"] = "not checked while reading";
  BackupFile f = parse_backup(j.dump());
  EXPECT_EQ(f.data.challenges[0].created_at, "2026-11-09 08:00:00+01:00");
  EXPECT_EQ(f.exported_at, "not checked while reading");
}

TEST(BackupReaderTest, StructureProblemsNameTheirCauseAndPlace) {
  struct Case {
    std::string name;
    std::function<std::string()> text;
    std::string cause;
  };
  // Each case builds its text from a fresh copy of the sample when it runs, so no edit leaks into
  // another case.
  auto edit = [](std::function<void(Json&)> change) {
    return [change] {
      Json j = sample_backup();
      change(j);
      return j.dump();
    };
  };
  const std::string challenge = "data.challenges[0]";
  // Every cause follows one pattern: what was found, what was expected, then " at " and the dotted
  // path, with none for the top level. Integers are checked for range: the versions -1 and
  // 4294967296 (2^32) fall outside u32, and 2^63 is one past the largest i64. The
  // fractional-version text lacks every other key, yet the type error on version is what gets
  // reported. Element type errors point at the list, not at an index.
  const Case cases[] = {
      {"extra envelope key", edit([](Json& j) { j["comment"] = "hola"; }),
       "unknown field `comment`, expected one of `format`, `version`, `exportedAt`, "
       "`appVersion`, `data`"},
      {"missing check-ins", edit([](Json& j) { j["data"].erase("checkins"); }),
       "missing field `checkins` at data"},
      {"missing required record key",
       edit([](Json& j) { j["data"]["tasks"][1].erase("priority"); }),
       "missing field `priority` at data.tasks[1]"},
      {"extra record key", edit([](Json& j) { j["data"]["checkins"][0]["note"] = 1; }),
       "unknown field `note`, expected one of `id`, `challengeId`, `periodIndex`, `periodStart`, "
       "`periodEnd`, `status`, `markedAt`, `markedOn` at data.checkins[0]"},
      {"wrong type", edit([](Json& j) { j["data"]["challenges"][0]["name"] = 5; }),
       "invalid type: integer `5`, expected a string at " + challenge + ".name"},
      {"null where required", edit([](Json& j) { j["data"]["challenges"][0]["id"] = nullptr; }),
       "invalid type: null, expected a string at " + challenge + ".id"},
      {"map where a string goes",
       edit([](Json& j) { j["data"]["challenges"][0]["description"] = Json::object(); }),
       "invalid type: map, expected a string at " + challenge + ".description"},
      {"unknown word", edit([](Json& j) { j["data"]["challenges"][0]["periodicity"] = "monthly"; }),
       "unknown variant `monthly`, expected one of `daily`, `weekly`, `custom` at " + challenge +
           ".periodicity"},
      {"impossible date",
       edit([](Json& j) { j["data"]["challenges"][0]["startDate"] = "2026-02-30"; }),
       "invalid value: string \"2026-02-30\", expected a date in the form YYYY-MM-DD at " +
           challenge + ".startDate"},
      {"date with time",
       edit([](Json& j) { j["data"]["tasks"][0]["dueDate"] = "2026-11-10T00:00"; }),
       "invalid value: string \"2026-11-10T00:00\", expected a date in the form YYYY-MM-DD at "
       "data.tasks[0].dueDate"},
      {"negative version", edit([](Json& j) { j["version"] = -1; }),
       "invalid value: integer `-1`, expected u32 at version"},
      {"version beyond 32 bits", edit([](Json& j) { j["version"] = 4294967296; }),
       "invalid value: integer `4294967296`, expected u32 at version"},
      {"fractional version", [] { return "{\"version\": 1.0}"; },
       "invalid type: floating point `1.0`, expected u32 at version"},
      {"integer beyond 64 bits",
       edit([](Json& j) { j["data"]["checkins"][0]["id"] = 9223372036854775808u; }),
       "invalid value: integer `9223372036854775808`, expected i64 at data.checkins[0].id"},
      {"boolean as text",
       edit([](Json& j) { j["data"]["settings"]["notificationsEnabled"] = "yes"; }),
       "invalid type: string \"yes\", expected a boolean at data.settings.notificationsEnabled"},
      {"settings as a list", edit([](Json& j) { j["data"]["settings"] = Json::array(); }),
       "invalid type: sequence, expected struct BackupSettings at data.settings"},
      {"scalar element", edit([](Json& j) { j["data"]["challenges"] = Json::array({1}); }),
       "invalid type: integer `1`, expected struct BackupChallenge at data.challenges"},
      {"list as the file", [] { return std::string("[]"); },
       "invalid type: sequence, expected struct BackupEnvelope"},
      {"text as the file", [] { return std::string("\"brivel\""); },
       "invalid type: string \"brivel\", expected struct BackupEnvelope"},
      {"duplicate key",
       [] {
         // The compact dump starts with the opening brace. Cutting it off and prepending a format
         // key gives a text whose own format key repeats the first.
         std::string text = sample_backup().dump();
         return "{\"format\": \"x\", " + text.substr(1);
       },
       "duplicate field `format`"},
  };
  // Calling c.text() runs the case's edit at this point and gives the text to check.
  for (const Case& c : cases) EXPECT_EQ(cause_of(c.text()), c.cause) << c.name;
}

// A valid file whose first task title starts with the raw bytes `bytes`.
std::string title_with(const std::string& bytes) {
  // The indented dump writes a space after each colon, so the key with its space matches. The
  // bytes go at the start of the first title value found.
  std::string text = sample_backup().dump(2);
  const std::string key = "\"title\": \"";
  return text.insert(text.find(key) + key.size(), bytes);
}

TEST(BackupReaderTest, SyntaxErrorsAndTrailingTextAreStructureErrors) {
  const std::string valid = sample_backup().dump();
  struct Case {
    std::string text;
    std::string fragment;
  };
  // Each text must fail with a cause containing the fragment. The cases are trailing text, a
  // second document, a truncated file and empty input. Then come a raw invalid byte, an escape
  // refused as a surrogate, and invalid bytes inside an otherwise valid file.
  const Case cases[] = {
      {valid + " x", "expected end of input"},
      {valid + valid, "expected end of input"},
      {valid.substr(0, valid.size() / 2), "parse error"},
      {"", "unexpected end of input"},
      {"{\"format\": \"\xff\"}", "parse error"},
      {"{\"format\": \"\\ud800\"}", "surrogate"},
      {title_with("\xff"), "ill-formed UTF-8 byte"},
      {title_with("a\xc3("), "ill-formed UTF-8 byte"},
      {title_with("\xed\xa0\x80"), "ill-formed UTF-8 byte"},
  };
  for (const Case& c : cases) {
    std::string cause = cause_of(c.text);
    EXPECT_NE(cause.find(c.fragment), std::string::npos) << cause;
    // The cause must not carry the JSON library's raw exception text.
    EXPECT_FALSE(cause.starts_with("[json.exception")) << cause;
    // The cause is text every shell can write: its invalid bytes are replaced.
    EXPECT_NO_THROW(Json(cause).dump()) << cause;
  }
}

TEST(BackupReaderTest, LongTextsAreShortenedInTheCause) {
  Json j = sample_backup();
  // The unknown word is 5000 characters long. It must appear only as a shortened run of x's ending
  // in an ellipsis inside its backquotes, keeping the whole cause under 300 bytes.
  j["data"]["challenges"][0]["periodicity"] = std::string(5000, 'x');
  std::string cause = cause_of(j.dump());
  EXPECT_LT(cause.size(), 300u) << cause;
  EXPECT_NE(cause.find(std::string(60, 'x') + "…`"), std::string::npos) << cause;
}

// ---------------------------------------------------------------------------------------------
// Version 2.

TEST(BackupReaderTest, Version2ReadsSkippedMarksPausesAndPeriodNotes) {
  // The second check-in of the version 2 sample is skipped, a status that only version 2 allows.
  BackupFile f = parse_backup(sample_backup_v2().dump());
  EXPECT_EQ(f.version, 2u);
  EXPECT_EQ(f.data.checkins[1].status, PeriodStatus::Skipped);
  ASSERT_EQ(f.data.pauses.size(), 2u);
  const Pause& all = f.data.pauses[0];
  EXPECT_EQ(all.id, "p-all");
  // A pause's challenge and end date are optional; this one has neither, while the next has both.
  EXPECT_EQ(all.challenge_id, std::nullopt);
  EXPECT_EQ(all.start, Date::ymd(2026, 11, 20));
  EXPECT_EQ(all.end, std::nullopt);
  EXPECT_EQ(all.created_at, "2026-11-08T10:00:00Z");
  const Pause& read = f.data.pauses[1];
  EXPECT_EQ(read.challenge_id, "c-read");
  EXPECT_EQ(read.start, Date::ymd(2026, 11, 3));
  EXPECT_EQ(read.end, Date::ymd(2026, 11, 5));
  EXPECT_EQ(read.updated_at, "2026-11-03T10:00:00Z");
  ASSERT_EQ(f.data.period_notes.size(), 2u);
  // The note text with accents and an emoji is kept exactly as written.
  EXPECT_EQ(f.data.period_notes[0],
            (PeriodNote{"c-read", 0, "Capítulo 3 😀", "2026-11-01T21:00:00Z"}));
  EXPECT_EQ(f.data.period_notes[1].period_index, 5);

  // Absent optional keys, and the version after the data: the shapes still follow the version.
  Json j = sample_backup_v2();
  // Erasing these keys must give the same values as the sample, which were shown above to be
  // empty.
  j["data"]["pauses"][0].erase("challengeId");
  j["data"]["pauses"][0].erase("endDate");
  // Here the data object comes before version in the text, and the result must still equal the
  // ordinary parse. So the shapes are chosen by the version wherever it appears.
  const std::string data_first = "{\"data\": " + j["data"].dump() +
                                 ", \"version\": 2, \"format\": \"brivel-backup\", " +
                                 "\"exportedAt\": \"x\", \"appVersion\": \"1\"}";
  BackupFile late = parse_backup(data_first);
  EXPECT_EQ(late.data.pauses, f.data.pauses);
  EXPECT_EQ(late.data.checkins[1].status, PeriodStatus::Skipped);
}

TEST(BackupReaderTest, EachVersionReadsOnlyItsOwnObjects) {
  struct Case {
    std::string name;
    std::function<Json()> file;
    std::string cause;
  };
  // v1 and v2 return builders of edited samples; the test dumps each one when its case runs.
  auto v1 = [](std::function<void(Json&)> change) {
    return [change] {
      Json j = sample_backup();
      change(j);
      return j;
    };
  };
  auto v2 = [](std::function<void(Json&)> change) {
    return [change] {
      Json j = sample_backup_v2();
      change(j);
      return j;
    };
  };
  // A version 1 data object allows exactly four keys, so any version 2 key is an unknown field.
  const std::string v1_data_keys =
      "unknown field `pauses`, expected one of `challenges`, `checkins`, `tasks`, `settings` at "
      "data";
  // Version 1 refuses pauses, period notes and the skipped status. An unknown version is read with
  // version 1 shapes, so its skipped mark is the error. A version given as text fails on the
  // version itself.
  const Case cases[] = {
      {"version 1 with pauses", v1([](Json& j) { j["data"]["pauses"] = Json::array(); }),
       v1_data_keys},
      {"version 1 with notes", v1([](Json& j) { j["data"]["periodNotes"] = Json::array(); }),
       "unknown field `periodNotes`, expected one of `challenges`, `checkins`, `tasks`, "
       "`settings` at data"},
      {"version 1 with a skipped mark",
       v1([](Json& j) { j["data"]["checkins"][1]["status"] = "skipped"; }),
       "unknown variant `skipped`, expected one of `done`, `missed` at data.checkins[1].status"},
      {"an unknown version is read as version 1", v2([](Json& j) { j["version"] = 3; }),
       "unknown variant `skipped`, expected one of `done`, `missed` at data.checkins[1].status"},
      {"a version that is no integer is read as version 1", v2([](Json& j) { j["version"] = "2"; }),
       "invalid type: string \"2\", expected u32 at version"},
      {"version 2 without pauses", v2([](Json& j) { j["data"].erase("pauses"); }),
       "missing field `pauses` at data"},
      {"version 2 without notes", v2([](Json& j) { j["data"].erase("periodNotes"); }),
       "missing field `periodNotes` at data"},
      {"version 2 with another word",
       v2([](Json& j) { j["data"]["checkins"][1]["status"] = "paused"; }),
       "unknown variant `paused`, expected one of `done`, `missed`, `skipped` at "
       "data.checkins[1].status"},
  };
  for (const Case& c : cases) EXPECT_EQ(cause_of(c.file().dump()), c.cause) << c.name;
}

TEST(BackupReaderTest, PausesAndNotesAreReadAsStrictlyAsTheOtherRecords) {
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    std::string cause;
  };
  // These return references into the sample, so each case edits the record in place.
  auto pause = [](Json& j) -> Json& { return j["data"]["pauses"][1]; };
  auto note = [](Json& j) -> Json& { return j["data"]["periodNotes"][0]; };
  const std::string p = "data.pauses[1]";
  const std::string n = "data.periodNotes[0]";
  // Pauses and notes follow the rules of the other records: only listed keys, required keys
  // present, strings and dates of the right type, sequences of objects. A null startDate reports
  // the date expectation rather than a missing field.
  const Case cases[] = {
      {"pause key not listed", [&](Json& j) { pause(j)["reason"] = "viaje"; },
       "unknown field `reason`, expected one of `id`, `challengeId`, `startDate`, `endDate`, "
       "`createdAt`, `updatedAt` at " +
           p},
      {"pause without id", [&](Json& j) { pause(j).erase("id"); }, "missing field `id` at " + p},
      {"pause without start", [&](Json& j) { pause(j)["startDate"] = nullptr; },
       "invalid type: null, expected a date in the form YYYY-MM-DD at " + p + ".startDate"},
      {"pause of a numbered challenge", [&](Json& j) { pause(j)["challengeId"] = 3; },
       "invalid type: integer `3`, expected a string at " + p + ".challengeId"},
      {"pause start not a date", [&](Json& j) { pause(j)["startDate"] = "2026-11-31"; },
       "invalid value: string \"2026-11-31\", expected a date in the form YYYY-MM-DD at " + p +
           ".startDate"},
      {"pause end with a time", [&](Json& j) { pause(j)["endDate"] = "2026-11-05T00:00:00Z"; },
       "invalid value: string \"2026-11-05T00:00:00Z\", expected a date in the form YYYY-MM-DD "
       "at " +
           p + ".endDate"},
      {"pause updatedAt a number", [&](Json& j) { pause(j)["updatedAt"] = 20261103; },
       "invalid type: integer `20261103`, expected a string at " + p + ".updatedAt"},
      {"pause createdAt a list", [&](Json& j) { pause(j)["createdAt"] = Json::array(); },
       "invalid type: sequence, expected a string at " + p + ".createdAt"},
      {"pauses as a map", [](Json& j) { j["data"]["pauses"] = Json::object(); },
       "invalid type: map, expected a sequence at data.pauses"},
      {"pause as a text", [](Json& j) { j["data"]["pauses"][0] = "p-all"; },
       "invalid type: string \"p-all\", expected struct BackupPause at data.pauses"},
      {"note key not listed", [&](Json& j) { note(j)["id"] = 1; },
       "unknown field `id`, expected one of `challengeId`, `periodIndex`, `note`, `updatedAt` at " +
           n},
      {"note without text", [&](Json& j) { note(j)["note"] = nullptr; },
       "invalid type: null, expected a string at " + n + ".note"},
      {"note index as text", [&](Json& j) { note(j)["periodIndex"] = "0"; },
       "invalid type: string \"0\", expected i64 at " + n + ".periodIndex"},
      {"note index fractional", [&](Json& j) { note(j)["periodIndex"] = 0.5; },
       "invalid type: floating point `0.5`, expected i64 at " + n + ".periodIndex"},
      {"note without challenge", [&](Json& j) { note(j).erase("challengeId"); },
       "missing field `challengeId` at " + n},
      {"note as a list", [](Json& j) { j["data"]["periodNotes"][0] = Json::array(); },
       "invalid type: sequence, expected struct BackupPeriodNote at data.periodNotes"},
  };
  // Each case starts from a fresh version 2 sample.
  for (const Case& c : cases) {
    Json j = sample_backup_v2();
    c.change(j);
    EXPECT_EQ(cause_of(j.dump()), c.cause) << c.name;
  }
  const std::string twice = sample_backup_v2().dump();
  const std::string key = "{\"id\":\"p-read\",";
  std::string repeated = twice;
  // The text is edited directly because a Json object cannot hold one key twice. Its p-read pause,
  // the second, gets a second id key right after its own.
  repeated.replace(repeated.find(key), key.size(), key + "\"id\":\"p-read\",");
  // The duplicate's cause carries the path of the pause it occurs in.
  EXPECT_EQ(cause_of(repeated), "duplicate field `id` at data.pauses[1]");
}

}  // namespace
}  // namespace brivel
