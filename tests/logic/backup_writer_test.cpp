/*
 * Checks write_backup in two ways. Each test turns a BackupFile into text through the written
 * helper. It then either compares that text byte for byte with dump(2) of a sample, or reads the
 * text back with parse_backup and compares the records with ==. Samples for format versions 1 and
 * 2 come from the support headers. Every case edits its own fresh copy, so no change leaks into
 * the next case.
 */
#include "logic/backup_writer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "logic/backup_reader.hpp"
#include "support/backup_sample.hpp"
#include "support/pretty_json.hpp"

namespace brivel {
namespace {

using testing::sample_backup;
using testing::sample_backup_v2;
using testing::StringSink;

// Writes one file through a PrettyJsonWriter into a StringSink. finish comes before reading the
// text, because the writer hands output to the sink in pieces and finish completes it.
std::string written(const BackupFile& file) {
  StringSink sink;
  PrettyJsonWriter w(sink);
  write_backup(w, file);
  w.finish();
  return sink.text;
}

TEST(BackupWriterTest, WritesEveryKeyInTheOrderAndLayoutOfTheFile) {
  // The sample holds every key, nulls and values alike, in the order of the file.
  const Json sample = sample_backup();
  // The sample is read first, so the check covers the reader and the writer together. Comparing
  // text instead of Json values makes key order and two-space indentation part of what must match.
  EXPECT_EQ(written(parse_backup(sample.dump())), sample.dump(2));

  // Only format and version are set and every other field keeps its default. The expected text
  // shows those defaults written out as empty strings, empty arrays and default settings, not left
  // out.
  BackupFile empty;
  empty.format = kBackupFormat;
  empty.version = kBackupVersion;
  const Json expected = Json::parse(R"({"format":"brivel-backup","version":1,"exportedAt":"",
      "appVersion":"","data":{"challenges":[],"checkins":[],"tasks":[],
      "settings":{"theme":"system","notificationsEnabled":false,"reminderTime":""}}})");
  EXPECT_EQ(written(empty), expected.dump(2));
}

TEST(BackupWriterTest, WhatItWritesReadsBackToTheSameRecords) {
  struct Case {
    std::string name;
    std::function<void(BackupFile&)> change;
  };
  // Each case names one change made to a freshly read sample. On failure the name and the written
  // text are printed.
  const Case cases[] = {
      {"the sample as read", [](BackupFile&) {}},
      {"texts that need escapes",
       [](BackupFile& f) {
         // The quote, backslash, tab, newline and control byte must be escaped, and the multi-byte
         // characters must survive the round trip.
         f.data.challenges[0].fields.name = "comillas \" barra \\ tab\t nl\n \x01 ñ € 😀";
         f.data.tasks[0].notes = "\x1f\x7f";
         f.app_version = "";
       }},
      {"every optional absent",
       [](BackupFile& f) {
         // Clears optionals on the second challenge and task, so the sample must hold at least two
         // of each.
         ChallengeFields& c = f.data.challenges[1].fields;
         c.description = c.end_date = std::nullopt;
         c.total_periods = c.weekly_target = std::nullopt;
         f.data.challenges[1].archived_at = std::nullopt;
         f.data.tasks[1].notes = f.data.tasks[1].completed_at = std::nullopt;
         f.data.tasks[0].due_date = std::nullopt;
       }},
      {"integers and dates at their ends",
       [](BackupFile& f) {
         // The extremes of each integer width and the first and last four-digit-year dates must
         // come back unchanged.
         f.version = std::numeric_limits<std::uint32_t>::max();
         f.data.checkins[0].id = std::numeric_limits<std::int64_t>::max();
         f.data.checkins[1].period_index = std::numeric_limits<std::int64_t>::min();
         f.data.tasks[0].due_date = Date::ymd(1, 1, 1);
         f.data.tasks[1].due_date = Date::ymd(9999, 12, 31);
       }},
      {"the other words",
       [](BackupFile& f) {
         f.data.settings = {Theme::Light, false, "23:59"};
         f.data.tasks[0].priority = Priority::Medium;
         f.data.checkins[0].status = PeriodStatus::Missed;
         f.data.challenges[0].fields.periodicity = Periodicity::Weekly;
       }},
      {"no records", [](BackupFile& f) { f.data = {}; }},
  };
  for (const Case& c : cases) {
    // Read again for each case so each change starts from the unchanged sample.
    BackupFile file = parse_backup(sample_backup().dump());
    c.change(file);
    // Records are compared rather than text, so this holds wherever the written layout could
    // differ from the input text.
    EXPECT_TRUE(parse_backup(written(file)) == file) << c.name << "\n" << written(file);
  }
}

TEST(BackupWriterTest, Version2AddsThePausesAndNotesAfterTheSettings) {
  const Json sample = sample_backup_v2();
  const BackupFile file = parse_backup(sample.dump());
  // A version 2 file writes back to exactly the sample's text, pauses and period notes included.
  EXPECT_EQ(written(file), sample.dump(2));

  // The same records in a file of version 1 leave the two keys out, as that version has them.
  BackupFile v1 = file;
  // kBackupVersion is the version that the empty file above writes as 1.
  v1.version = kBackupVersion;
  // Together with clearing both lists, this brings the records to those of the version 1 sample,
  // whose text the comparison below expects.
  v1.data.checkins[1].status = PeriodStatus::Missed;
  v1.data.pauses.clear();
  v1.data.period_notes.clear();
  EXPECT_EQ(written(v1), sample_backup().dump(2));

  struct Case {
    std::string name;
    std::function<void(BackupFile&)> change;
  };
  const Case cases[] = {
      {"no pauses and no notes",
       [](BackupFile& f) {
         f.data.pauses.clear();
         f.data.period_notes.clear();
       }},
      {"notes that need escapes and integers at their ends",
       [](BackupFile& f) {
         f.data.period_notes[0].note = "\"comillas\" \\ \t\n \x01 ñ";
         // Touches the second note, so the version 2 sample must hold at least two notes.
         f.data.period_notes[1].period_index = std::numeric_limits<std::int64_t>::max();
       }},
      {"dates at their ends",
       [](BackupFile& f) {
         f.data.pauses[0].start = Date::ymd(1, 1, 1);
         f.data.pauses[0].end = Date::ymd(9999, 12, 31);
       }},
  };
  for (const Case& c : cases) {
    // Each case copies the parsed version 2 file rather than editing it.
    BackupFile changed = file;
    c.change(changed);
    EXPECT_TRUE(parse_backup(written(changed)) == changed) << c.name << "\n" << written(changed);
  }
}

}  // namespace
}  // namespace brivel
