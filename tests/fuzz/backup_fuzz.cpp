// libFuzzer target for the reading and checking of backup files, the part of an import that
// meets untrusted bytes. Properties:
// - any input ends in an accepted file or an AppError; any other exception, a crash or a hang is
//   a finding;
// - the writer agrees with the JSON library on every string: same bytes for valid UTF-8, a
//   refusal for anything else;
// - an accepted file, written back by the backup writer, is the JSON library's layout of its
//   records and reads back to the same records;
// - an accepted file holds what its version allows: no skipped mark, pause or period note in a
//   file of version 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logic/backup_reader.hpp"
#include "logic/backup_rules.hpp"
#include "logic/backup_writer.hpp"
#include "support/pretty_json.hpp"

namespace {

using brivel::Json;

using brivel::testing::StringSink;

template <class T>
Json opt(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// The records as the file lays them out, built with the JSON library: the oracle of the writer.
Json to_json(const brivel::BackupFile& file) {
  const brivel::BackupData& f = file.data;
  Json challenges = Json::array();
  for (const auto& c : f.challenges) {
    challenges.push_back({{"id", c.id},
                          {"name", c.fields.name},
                          {"description", opt(c.fields.description)},
                          {"periodicity", brivel::to_string(c.fields.periodicity)},
                          {"intervalDays", c.fields.interval_days},
                          {"startDate", c.fields.start_date},
                          {"endDate", opt(c.fields.end_date)},
                          {"totalPeriods", opt(c.fields.total_periods)},
                          {"weeklyTarget", opt(c.fields.weekly_target)},
                          {"missedPolicy", brivel::to_string(c.fields.missed_policy)},
                          {"archivedAt", opt(c.archived_at)},
                          {"createdAt", c.created_at},
                          {"updatedAt", c.updated_at}});
  }
  Json checkins = Json::array();
  for (const auto& k : f.checkins) {
    checkins.push_back({{"id", k.id},
                        {"challengeId", k.challenge_id},
                        {"periodIndex", k.period_index},
                        {"periodStart", k.period_start},
                        {"periodEnd", k.period_end},
                        {"status", brivel::to_string(k.status)},
                        {"markedAt", k.marked_at},
                        {"markedOn", k.marked_on}});
  }
  Json tasks = Json::array();
  for (const auto& t : f.tasks) {
    tasks.push_back({{"id", t.id},
                     {"title", t.title},
                     {"notes", opt(t.notes)},
                     {"dueDate", opt(t.due_text())},
                     {"priority", brivel::to_string(t.priority)},
                     {"completedAt", opt(t.completed_at)},
                     {"createdAt", t.created_at},
                     {"updatedAt", t.updated_at}});
  }
  Json data = {{"challenges", challenges},
               {"checkins", checkins},
               {"tasks", tasks},
               {"settings",
                {{"theme", brivel::to_string(f.settings.theme)},
                 {"notificationsEnabled", f.settings.notifications_enabled},
                 {"reminderTime", f.settings.reminder_time}}}};
  if (file.version >= brivel::kBackupVersion2) {
    Json pauses = Json::array();
    for (const auto& p : f.pauses) {
      pauses.push_back({{"id", p.id},
                        {"challengeId", opt(p.challenge_id)},
                        {"startDate", brivel::format_date(p.start)},
                        {"endDate", p.end ? Json(brivel::format_date(*p.end)) : Json(nullptr)},
                        {"createdAt", p.created_at},
                        {"updatedAt", p.updated_at}});
    }
    Json notes = Json::array();
    for (const auto& n : f.period_notes) {
      notes.push_back({{"challengeId", n.challenge_id},
                       {"periodIndex", n.period_index},
                       {"note", n.note},
                       {"updatedAt", n.updated_at}});
    }
    data["pauses"] = pauses;
    data["periodNotes"] = notes;
  }
  return {{"format", file.format},
          {"version", file.version},
          {"exportedAt", file.exported_at},
          {"appVersion", file.app_version},
          {"data", data}};
}

void check_writer_on_string(std::string_view bytes) {
  std::string library;
  bool library_ok = true;
  try {
    library = Json(std::string(bytes)).dump();
  } catch (const Json::exception&) {
    library_ok = false;
  }
  StringSink sink;
  brivel::PrettyJsonWriter w(sink);
  bool writer_ok = true;
  try {
    w.string(bytes);
    w.finish();
  } catch (const brivel::JsonTextError&) {
    writer_ok = false;
  }
  if (library_ok != writer_ok || (writer_ok && sink.text != library)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_writer_on_string(bytes.substr(0, 256));
  brivel::BackupFile file;
  try {
    file = brivel::parse_backup(bytes);
    brivel::check_backup(file);
    brivel::check_backup_rollover(file.data, brivel::Date::ymd(2026, 11, 9));
  } catch (const brivel::AppError&) {
    return 0;  // a refusal, as it should be
  }
  if (file.version == brivel::kBackupVersion &&
      brivel::backup_version_for(file.data) != brivel::kBackupVersion) {
    __builtin_trap();
  }
  StringSink sink;
  brivel::PrettyJsonWriter w(sink);
  brivel::write_backup(w, file);
  w.finish();
  if (sink.text != to_json(file).dump(2)) __builtin_trap();
  brivel::BackupFile again = brivel::parse_backup(sink.text);
  brivel::check_backup(again);
  if (!(again == file)) __builtin_trap();
  return 0;
}
