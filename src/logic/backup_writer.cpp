/*
 * Serializes a BackupFile to JSON through a PrettyJsonWriter. write_backup writes the envelope
 * keys and then hands off to write_data. write_data writes one array per record kind and calls a
 * helper for each element, keeping the vector's order. Each helper opens an object, writes key and
 * value pairs in a fixed order from the backup_keys tables, and closes it, so the begin and end
 * calls on the writer must stay balanced. The file's version decides which data keys appear.
 */
#include "logic/backup_writer.hpp"

namespace brivel {
namespace {

using namespace backup_keys;

// The id and timestamps come from the Challenge itself and the rest from its fields. Enums are
// written as their to_string text, and absent optionals go through the optional_* writers.
void write_challenge(PrettyJsonWriter& w, const Challenge& c) {
  const ChallengeFields& f = c.fields;
  w.begin_object();
  w.key(kChallengeKeys[kChId]);
  w.string(c.id);
  w.key(kChallengeKeys[kChName]);
  w.string(f.name);
  w.key(kChallengeKeys[kChDescription]);
  w.optional_string(f.description);
  w.key(kChallengeKeys[kChPeriodicity]);
  w.string(to_string(f.periodicity));
  w.key(kChallengeKeys[kChIntervalDays]);
  w.integer(f.interval_days);
  w.key(kChallengeKeys[kChStartDate]);
  w.string(f.start_date);
  w.key(kChallengeKeys[kChEndDate]);
  w.optional_string(f.end_date);
  w.key(kChallengeKeys[kChTotalPeriods]);
  w.optional_integer(f.total_periods);
  w.key(kChallengeKeys[kChWeeklyTarget]);
  w.optional_integer(f.weekly_target);
  w.key(kChallengeKeys[kChMissedPolicy]);
  w.string(to_string(f.missed_policy));
  w.key(kChallengeKeys[kChArchivedAt]);
  w.optional_string(c.archived_at);
  w.key(kChallengeKeys[kChCreatedAt]);
  w.string(c.created_at);
  w.key(kChallengeKeys[kChUpdatedAt]);
  w.string(c.updated_at);
  w.end_object();
}

// A check-in's id is written as a JSON integer, while challenge, task and pause ids are strings.
void write_checkin(PrettyJsonWriter& w, const Checkin& c) {
  w.begin_object();
  w.key(kCheckinKeys[kCkId]);
  w.integer(c.id);
  w.key(kCheckinKeys[kCkChallengeId]);
  w.string(c.challenge_id);
  w.key(kCheckinKeys[kCkPeriodIndex]);
  w.integer(c.period_index);
  w.key(kCheckinKeys[kCkPeriodStart]);
  w.string(c.period_start);
  w.key(kCheckinKeys[kCkPeriodEnd]);
  w.string(c.period_end);
  w.key(kCheckinKeys[kCkStatus]);
  w.string(to_string(c.status));
  w.key(kCheckinKeys[kCkMarkedAt]);
  w.string(c.marked_at);
  w.key(kCheckinKeys[kCkMarkedOn]);
  w.string(c.marked_on);
  w.end_object();
}

void write_task(PrettyJsonWriter& w, const Task& t) {
  w.begin_object();
  w.key(kTaskKeys[kTkId]);
  w.string(t.id);
  w.key(kTaskKeys[kTkTitle]);
  w.string(t.title);
  w.key(kTaskKeys[kTkNotes]);
  w.optional_string(t.notes);
  w.key(kTaskKeys[kTkDueDate]);
  // The due date is the text that due_text() returns, not a stored string field.
  w.optional_string(t.due_text());
  w.key(kTaskKeys[kTkPriority]);
  w.string(to_string(t.priority));
  w.key(kTaskKeys[kTkCompletedAt]);
  w.optional_string(t.completed_at);
  w.key(kTaskKeys[kTkCreatedAt]);
  w.string(t.created_at);
  w.key(kTaskKeys[kTkUpdatedAt]);
  w.string(t.updated_at);
  w.end_object();
}

void write_settings(PrettyJsonWriter& w, const BackupSettings& s) {
  w.begin_object();
  w.key(kSettingsKeys[kTheme]);
  w.string(to_string(s.theme));
  w.key(kSettingsKeys[kNotificationsEnabled]);
  w.boolean(s.notifications_enabled);
  w.key(kSettingsKeys[kReminderTime]);
  w.string(s.reminder_time);
  w.end_object();
}

// Pause dates are held as Date values and are formatted into text here, whereas challenge dates
// are already strings.
void write_pause(PrettyJsonWriter& w, const Pause& p) {
  w.begin_object();
  w.key(kPauseKeys[kPsId]);
  w.string(p.id);
  w.key(kPauseKeys[kPsChallengeId]);
  w.optional_string(p.challenge_id);
  w.key(kPauseKeys[kPsStartDate]);
  w.string(format_date(p.start));
  w.key(kPauseKeys[kPsEndDate]);
  // An open-ended pause, one with no end, writes null; otherwise the end date is formatted like
  // the start date.
  w.optional_string(p.end ? std::optional(format_date(*p.end)) : std::nullopt);
  w.key(kPauseKeys[kPsCreatedAt]);
  w.string(p.created_at);
  w.key(kPauseKeys[kPsUpdatedAt]);
  w.string(p.updated_at);
  w.end_object();
}

void write_period_note(PrettyJsonWriter& w, const PeriodNote& n) {
  w.begin_object();
  w.key(kPeriodNoteKeys[kNtChallengeId]);
  w.string(n.challenge_id);
  w.key(kPeriodNoteKeys[kNtPeriodIndex]);
  w.integer(n.period_index);
  w.key(kPeriodNoteKeys[kNtNote]);
  w.string(n.note);
  w.key(kPeriodNoteKeys[kNtUpdatedAt]);
  w.string(n.updated_at);
  w.end_object();
}

// The version is passed separately because it belongs to the envelope, not to BackupData.
void write_data(PrettyJsonWriter& w, const BackupData& d, std::uint32_t version) {
  w.begin_object();
  w.key(kDataKeys[kChallenges]);
  w.begin_array();
  for (const Challenge& challenge : d.challenges) write_challenge(w, challenge);
  w.end_array();
  w.key(kDataKeys[kCheckins]);
  w.begin_array();
  for (const Checkin& checkin : d.checkins) write_checkin(w, checkin);
  w.end_array();
  w.key(kDataKeys[kTasks]);
  w.begin_array();
  for (const Task& task : d.tasks) write_task(w, task);
  w.end_array();
  w.key(kDataKeys[kSettings]);
  write_settings(w, d.settings);
  // For a version 1 file, any pauses or period notes in d are not written and neither key appears.
  // From version 2 on, both arrays are written, even when empty.
  if (version >= kBackupVersion2) {
    w.key(kDataKeys[kPauses]);
    w.begin_array();
    for (const Pause& pause : d.pauses) write_pause(w, pause);
    w.end_array();
    w.key(kDataKeys[kPeriodNotes]);
    w.begin_array();
    for (const PeriodNote& note : d.period_notes) write_period_note(w, note);
    w.end_array();
  }
  w.end_object();
}

}  // namespace

void write_backup(PrettyJsonWriter& w, const BackupFile& file) {
  w.begin_object();
  w.key(kEnvelopeKeys[kFormat]);
  w.string(file.format);
  w.key(kEnvelopeKeys[kVersion]);
  w.integer(file.version);
  w.key(kEnvelopeKeys[kExportedAt]);
  w.string(file.exported_at);
  w.key(kEnvelopeKeys[kAppVersion]);
  w.string(file.app_version);
  w.key(kEnvelopeKeys[kData]);
  // Passing file.version keeps the data's layout in step with the version the envelope declares.
  write_data(w, file.data, file.version);
  w.end_object();
}

}  // namespace brivel
