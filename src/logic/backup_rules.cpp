/*
 * Checks a BackupFile produced by parse_backup against the rules its records must keep, and names
 * and prunes safety copies. check_backup checks in a fixed order: the envelope fields, the record
 * counts and the settings, then the challenges, whose ids fill a set that checkins, pauses and
 * period notes are then checked against. The first broken rule is thrown as a validation error
 * naming the field. check_backup_rollover estimates how many checkins the import would add for
 * past periods and refuses a file that would go over the limit. The safety-copy helpers build
 * names from a day, a time and a sequence, parse them back, and pick the oldest ones beyond a
 * count to keep.
 */
#include "logic/backup_rules.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "logic/challenge_rules.hpp"
#include "logic/rollover_rules.hpp"
#include "logic/task_rules.hpp"
#include "logic/text.hpp"

namespace brivel {
namespace {

constexpr std::string_view kExtensionMessage =
    "La copia de seguridad debe ser un archivo .json (por ejemplo, "
    "brivel-backup-2026-11-09.brivel.json).";

// Only ASCII letters are folded; any other byte passes unchanged.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string num(std::int64_t n) { return std::to_string(n); }

// The path names the field in the error and is also quoted in its message.
void check_timestamp(const std::string& text, std::string_view path) {
  if (!parse_rfc3339(text)) {
    throw AppError::validation_field(
        path, "La copia contiene una fecha y hora no válida en '" + std::string(path) + "'.");
  }
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

void check_reminder_time(const std::string& t) {
  constexpr std::string_view kField = "settings.reminderTime";
  // The text must be exactly five characters, with digits around a colon at index 2, before the
  // range is checked. "7:30" fails the form because its size is 4, while "24:00" passes the form
  // and then fails because hour 24 is above 23.
  if (t.size() != 5 || t[2] != ':' || !is_ascii_digit(t[0]) || !is_ascii_digit(t[1]) ||
      !is_ascii_digit(t[3]) || !is_ascii_digit(t[4])) {
    throw AppError::validation_field(
        kField, "La hora del recordatorio de la copia debe tener el formato HH:MM.");
  }
  const int hour = (t[0] - '0') * 10 + (t[1] - '0');
  const int minute = (t[3] - '0') * 10 + (t[4] - '0');
  if (hour > 23 || minute > 59) {
    throw AppError::validation_field(
        kField, "La hora del recordatorio de la copia debe estar entre 00:00 y 23:59.");
  }
}

// Text made only of Unicode white space counts as blank.
bool blank(std::string_view text) { return trim_unicode(text).empty(); }

// Characters are counted after trimming, so surrounding white space never counts toward a length
// limit.
std::size_t trimmed_length(std::string_view text) { return count_chars(trim_unicode(text)); }

// The date range of a challenge, as the messages write it.
std::string challenge_range() {
  return format_date(kFirstChallengeDate) + "\u2013" + format_date(kLastChallengeDate) + ".";
}

bool in_challenge_range(const std::string& text) {
  // The reader let only real calendar dates through.
  const Date d = *parse_date(text);
  // Both bounds are inclusive.
  return d >= kFirstChallengeDate && d <= kLastChallengeDate;
}

// ids receives views into the challenges' own id strings, so the vector must outlive the set.
// check_backup keeps using the set to check references.
void check_challenges(const std::vector<Challenge>& challenges,
                      std::unordered_set<std::string_view>& ids) {
  for (const Challenge& c : challenges) {
    const std::string& id = c.id;
    const ChallengeFields& f = c.fields;
    auto fail = [](std::string_view field, std::string message) {
      throw AppError::validation_field(field, std::move(message));
    };
    if (blank(id)) fail("challenges.id", "La copia contiene un reto sin identificador.");
    if (!ids.insert(id).second) {
      fail("challenges.id", "La copia contiene el reto '" + id + "' más de una vez.");
    }
    const std::size_t name_length = trimmed_length(f.name);
    if (name_length < 1 || name_length > kMaxChallengeNameChars) {
      fail("challenges.name", "El reto '" + id +
                                  "' de la copia debe tener un nombre de entre 1 y " +
                                  std::to_string(kMaxChallengeNameChars) + " caracteres.");
    }
    if (f.interval_days < 1 || f.interval_days > 365) {
      fail("challenges.intervalDays",
           "El reto '" + id + "' de la copia tiene un intervalo fuera del rango 1\u2013365.");
    }
    const bool custom = f.periodicity == Periodicity::Custom;
    // The range check comes first, then coherence with the periodicity. Custom needs more than one
    // day and every other periodicity exactly one, so Custom with 1 fails and a non-custom
    // challenge with 7 fails.
    if (custom ? f.interval_days <= 1 : f.interval_days != 1) {
      fail("challenges.intervalDays",
           "El intervalo del reto '" + id + "' no es coherente con su periodicidad.");
    }
    if (!in_challenge_range(f.start_date)) {
      fail("challenges.startDate", "El reto '" + id +
                                       "' de la copia tiene una fecha de inicio fuera del rango " +
                                       challenge_range());
    }
    const std::string both_or_neither =
        "El reto '" + id +
        "' de la copia debe indicar una fecha de fin o un número de periodos, pero no ambos.";
    // Exactly one of end date and period count must be given; both or neither fails with the same
    // message.
    if (f.end_date) {
      if (!in_challenge_range(*f.end_date)) {
        fail("challenges.endDate", "El reto '" + id +
                                       "' de la copia tiene una fecha de fin fuera del rango " +
                                       challenge_range());
      }
      if (f.total_periods) fail("challenges.endDate", both_or_neither);
      // A challenge ending on the day it starts passes; only an earlier end date fails.
      if (*parse_date(*f.end_date) < *parse_date(f.start_date)) {
        fail("challenges.endDate", "El reto '" + id + "' de la copia termina antes de empezar.");
      }
    } else {
      if (!f.total_periods) fail("challenges.endDate", both_or_neither);
      if (*f.total_periods < 1) {
        fail("challenges.totalPeriods",
             "El reto '" + id + "' de la copia debe tener al menos un periodo.");
      }
      if (*f.total_periods > kMaxTotalPeriods) {
        fail("challenges.totalPeriods", "El reto '" + id + "' de la copia supera el máximo de " +
                                            num(kMaxTotalPeriods) + " periodos.");
      }
    }
    // The weekly target is optional and checked only when present.
    if (f.weekly_target && (*f.weekly_target < 1 || *f.weekly_target > 7)) {
      fail("challenges.weeklyTarget",
           "El umbral semanal del reto '" + id + "' de la copia debe estar entre 1 y 7.");
    }
    if (c.archived_at) check_timestamp(*c.archived_at, "challenges.archivedAt");
    check_timestamp(c.created_at, "challenges.createdAt");
    check_timestamp(c.updated_at, "challenges.updatedAt");
  }
}

// Identifies one period of one challenge. challenge_id views the record's string, so the records
// must outlive any set of keys.
struct PeriodKey {
  std::string_view challenge_id;
  std::int64_t period_index;
  bool operator==(const PeriodKey&) const = default;
};

struct PeriodKeyHash {
  std::size_t operator()(const PeriodKey& k) const noexcept {
    // Combines the two hashes by multiplying by 31 and adding. A collision only costs speed,
    // because the defaulted equality decides.
    return std::hash<std::string_view>{}(k.challenge_id) * 31 +
           std::hash<std::int64_t>{}(k.period_index);
  }
};

void check_checkins(const std::vector<Checkin>& checkins,
                    const std::unordered_set<std::string_view>& challenge_ids) {
  std::unordered_set<std::int64_t> ids;
  std::unordered_set<PeriodKey, PeriodKeyHash> periods;
  ids.reserve(checkins.size());
  periods.reserve(checkins.size());
  for (const Checkin& k : checkins) {
    auto fail = [](std::string_view field, std::string message) {
      throw AppError::validation_field(field, std::move(message));
    };
    // Checkin ids are integers from 1 to kMaxBackupCheckinId and unique in the file.
    if (k.id < 1 || k.id > kMaxBackupCheckinId) {
      fail("checkins.id", "La copia contiene una marca con un identificador no válido.");
    }
    if (!ids.insert(k.id).second) {
      fail("checkins.id", "La copia contiene la marca con id " + num(k.id) + " más de una vez.");
    }
    // Every checkin must name a challenge already put in the set by check_challenges.
    if (!challenge_ids.contains(k.challenge_id)) {
      fail("checkins.challengeId", "La marca del reto '" + k.challenge_id +
                                       "' hace referencia a un reto que no existe en la copia.");
    }
    if (k.period_index < 0) {
      fail("checkins.periodIndex",
           "La copia contiene una marca con un índice de periodo negativo.");
    }
    // At most one checkin per challenge and period index.
    if (!periods.insert({k.challenge_id, k.period_index}).second) {
      fail("checkins.periodIndex", "La copia contiene dos marcas para el periodo " +
                                       num(k.period_index) + " del reto '" + k.challenge_id + "'.");
    }
    // The reader checked both dates as calendar dates, so dereferencing is fine here. An end equal
    // to the start passes.
    if (*parse_date(k.period_end) < *parse_date(k.period_start)) {
      fail("checkins.periodEnd", "La marca del periodo " + num(k.period_index) + " del reto '" +
                                     k.challenge_id + "' termina antes de empezar.");
    }
    check_timestamp(k.marked_at, "checkins.markedAt");
  }
}

// Task ids only need to be non-blank and unique; the set views the tasks' own strings.
void check_tasks(const std::vector<Task>& tasks) {
  std::unordered_set<std::string_view> ids;
  ids.reserve(tasks.size());
  for (const Task& t : tasks) {
    auto fail = [](std::string_view field, std::string message) {
      throw AppError::validation_field(field, std::move(message));
    };
    if (blank(t.id)) fail("tasks.id", "La copia contiene una tarea sin identificador.");
    if (!ids.insert(t.id).second) {
      fail("tasks.id", "La copia contiene la tarea '" + t.id + "' más de una vez.");
    }
    const std::size_t title_length = trimmed_length(t.title);
    if (title_length < 1 || title_length > kMaxTaskTitleChars) {
      fail("tasks.title", "La tarea '" + t.id + "' de la copia debe tener un título de entre 1 y " +
                              std::to_string(kMaxTaskTitleChars) + " caracteres.");
    }
    if (t.completed_at) check_timestamp(*t.completed_at, "tasks.completedAt");
    check_timestamp(t.created_at, "tasks.createdAt");
    check_timestamp(t.updated_at, "tasks.updatedAt");
  }
}

void check_pauses(const std::vector<Pause>& pauses,
                  const std::unordered_set<std::string_view>& challenge_ids) {
  std::unordered_set<std::string_view> ids;
  ids.reserve(pauses.size());
  for (const Pause& p : pauses) {
    auto fail = [](std::string_view field, std::string message) {
      throw AppError::validation_field(field, std::move(message));
    };
    if (blank(p.id)) fail("pauses.id", "La copia contiene una pausa sin identificador.");
    if (!ids.insert(p.id).second) {
      fail("pauses.id", "La copia contiene la pausa '" + p.id + "' más de una vez.");
    }
    // A pause without a challenge id passes; a present id must name a challenge in the file.
    if (p.challenge_id && !challenge_ids.contains(*p.challenge_id)) {
      fail("pauses.challengeId", "La pausa '" + p.id + "' hace referencia al reto '" +
                                     *p.challenge_id + "', que no existe en la copia.");
    }
    // An open pause with no end passes, and so does an end equal to the start.
    if (p.end && *p.end < p.start) {
      fail("pauses.endDate", "La pausa '" + p.id + "' de la copia termina antes de empezar.");
    }
    check_timestamp(p.created_at, "pauses.createdAt");
    check_timestamp(p.updated_at, "pauses.updatedAt");
  }
}

void check_period_notes(const std::vector<PeriodNote>& notes,
                        const std::unordered_set<std::string_view>& challenge_ids) {
  // Notes have no id of their own; each is keyed by challenge and period, one note per pair.
  std::unordered_set<PeriodKey, PeriodKeyHash> periods;
  periods.reserve(notes.size());
  for (const PeriodNote& n : notes) {
    auto fail = [](std::string_view field, std::string message) {
      throw AppError::validation_field(field, std::move(message));
    };
    if (!challenge_ids.contains(n.challenge_id)) {
      fail("periodNotes.challengeId", "La nota del reto '" + n.challenge_id +
                                          "' hace referencia a un reto que no existe en la copia.");
    }
    if (n.period_index < 0) {
      fail("periodNotes.periodIndex",
           "La copia contiene una nota con un índice de periodo negativo.");
    }
    if (!periods.insert({n.challenge_id, n.period_index}).second) {
      fail("periodNotes.periodIndex", "La copia contiene dos notas para el periodo " +
                                          num(n.period_index) + " del reto '" + n.challenge_id +
                                          "'.");
    }
    const std::size_t length = trimmed_length(n.note);
    if (length < 1 || length > kMaxBackupNoteChars) {
      fail("periodNotes.note", "La nota del periodo " + num(n.period_index) + " del reto '" +
                                   n.challenge_id + "' de la copia debe tener entre 1 y " +
                                   std::to_string(kMaxBackupNoteChars) + " caracteres.");
    }
    check_timestamp(n.updated_at, "periodNotes.updatedAt");
  }
}

}  // namespace

bool has_json_extension(std::string_view file_name) {
  // Takes the text after the last dot. A name whose only dot comes first, such as ".json", has no
  // extension. "backup.JSON" passes, while "backup.json.txt" and "backup." fail.
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = file_name.substr(dot + 1);
  constexpr std::string_view kJson = "json";
  return ext.size() == kJson.size() &&
         std::equal(ext.begin(), ext.end(), kJson.begin(),
                    [](char a, char b) { return ascii_lower(a) == b; });
}

void check_json_extension(std::string_view file_name) {
  if (!has_json_extension(file_name)) {
    throw AppError::validation_field("path", std::string(kExtensionMessage));
  }
}

std::string backup_file_label(std::string_view file_name) {
  // An empty name is labelled "backup".
  return file_name.empty() ? std::string("backup") : std::string(file_name);
}

void check_record_counts(std::size_t challenges, std::size_t checkins, std::size_t tasks,
                         std::size_t pauses, std::size_t period_notes) {
  struct Limit {
    std::size_t count;
    std::size_t max;
    std::string_view words;
    std::string_view field;
  };
  // Limits are checked in this order, and the first count above its maximum is thrown.
  const Limit limits[] = {
      {challenges, kMaxBackupChallenges, " retos y el máximo admitido es ", "data.challenges"},
      {checkins, kMaxBackupCheckins, " marcas y el máximo admitido es ", "data.checkins"},
      {tasks, kMaxBackupTasks, " tareas y el máximo admitido es ", "data.tasks"},
      {pauses, kMaxBackupPauses, " pausas y el máximo admitido es ", "data.pauses"},
      {period_notes, kMaxBackupPeriodNotes, " notas y el máximo admitido es ", "data.periodNotes"},
  };
  for (const Limit& l : limits) {
    if (l.count > l.max) {
      throw AppError::validation_field(l.field, "La copia contiene " + std::to_string(l.count) +
                                                    std::string(l.words) + std::to_string(l.max) +
                                                    ".");
    }
  }
}

AppError oversized_export_error(std::int64_t bytes) {
  char mib[32];
  // Bytes are shown as MiB with one decimal: 52428800 bytes gives "50.0".
  std::snprintf(mib, sizeof mib, "%.1f", static_cast<double>(bytes) / 1048576.0);
  return {ErrorCode::Validation, "La copia generada ocupa " + std::string(mib) +
                                     " MB y supera el máximo de " + num(kMaxBackupMib) +
                                     " MB que esta app puede volver a importar. Elimina retos o "
                                     "tareas antiguos antes de exportar."};
}

AppError oversized_import_error() {
  return {ErrorCode::Validation,
          "La copia supera el tamaño máximo de " + num(kMaxBackupMib) + " MB."};
}

void check_backup(const BackupFile& file) {
  // Checks run in this order and the first failure is thrown. challenge_ids views strings inside
  // file, which must stay alive until the checks below end.
  if (file.format != kBackupFormat) {
    throw AppError::validation_field(
        "format", "El archivo no es una copia de Brivel: se esperaba el formato '" +
                      std::string(kBackupFormat) + "'.");
  }
  // Versions from kBackupVersion through kNewestBackupVersion are accepted.
  if (file.version < kBackupVersion || file.version > kNewestBackupVersion) {
    throw AppError::validation_field("version",
                                     "La copia usa la versión " + std::to_string(file.version) +
                                         ", pero esta app solo admite hasta la versión " +
                                         std::to_string(kNewestBackupVersion) +
                                         ". Actualiza Brivel para poder importarla.");
  }
  check_timestamp(file.exported_at, "exportedAt");
  if (blank(file.app_version)) {
    throw AppError::validation_field("appVersion",
                                     "La copia no indica qué versión de Brivel la generó.");
  }
  const BackupData& data = file.data;
  check_record_counts(data.challenges.size(), data.checkins.size(), data.tasks.size(),
                      data.pauses.size(), data.period_notes.size());
  check_reminder_time(data.settings.reminder_time);
  std::unordered_set<std::string_view> challenge_ids;
  challenge_ids.reserve(data.challenges.size());
  check_challenges(data.challenges, challenge_ids);
  check_checkins(data.checkins, challenge_ids);
  check_tasks(data.tasks);
  check_pauses(data.pauses, challenge_ids);
  check_period_notes(data.period_notes, challenge_ids);
}

void check_backup_rollover(const BackupData& data, Date today) {
  // The periods each challenge has settled, less those the file marks already (once each, as
  // check_backup made sure).
  std::unordered_map<std::string_view, std::int64_t> settled;
  std::unordered_map<std::string_view, std::int64_t> due_of;
  for (const Challenge& c : data.challenges) {
    // Both maps start from the periods periods_settled_for reports for the challenge, given
    // whether it is archived.
    settled[c.id] = due_of[c.id] = periods_settled_for(c.fields, c.archived_at.has_value(), today);
  }
  for (const Checkin& k : data.checkins) {
    // Only checkins for periods below the settled count lower the due count; a checkin for period
    // 7 of a challenge with 5 settled periods lowers nothing. Because check_backup allowed one
    // checkin per period, each settled period is subtracted at most once.
    if (k.period_index < settled[k.challenge_id]) --due_of[k.challenge_id];
  }
  // The running total starts at the file's checkin count and adds each challenge's due periods in
  // file order. The first challenge that takes it over the limit is the one named: with 100
  // checkins and a first challenge owing 5, the total becomes 105.
  auto total = static_cast<std::int64_t>(data.checkins.size());
  for (const Challenge& c : data.challenges) {
    const std::int64_t due = due_of[c.id];
    total += due;
    if (total > kMaxCheckinsAfterRollover) {
      throw AppError::validation_field(
          "challenges.startDate",
          "El reto '" + c.id + "' de la copia tendría " + num(due) +
              " periodos pasados marcados como no cumplidos al importarla, y los datos "
              "superarían el máximo de " +
              num(kMaxCheckinsAfterRollover) + " marcas que admite una copia de seguridad.");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Safety copies.

namespace {

constexpr std::string_view kSafetyPrefix = "brivel-backup-";
constexpr std::string_view kSafetySuffix = ".json";

std::string two(int n) {
  // Writes the last two decimal digits, zero-padded: 7 gives "07" and 123 gives "23".
  char out[3] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), 0};
  return out;
}

bool digits(std::string_view text) {
  // An empty text is not digits.
  return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_digit);
}

}  // namespace

// Produces the prefix, the date as format_date writes it, then hour, minute and second as two
// digits each, joined by dashes. A sequence of 2 or more adds a dash and the number before the
// ".json" suffix; 1 or less adds nothing.
std::string safety_copy_name(Date day, TimeOfDay time, int sequence) {
  std::string name(kSafetyPrefix);
  name.append(format_date(day));
  for (int part : {time.hour, time.minute, time.second}) {
    name.push_back('-');
    name.append(two(part));
  }
  if (sequence > 1) {
    name.push_back('-');
    name.append(std::to_string(sequence));
  }
  name.append(kSafetySuffix);
  return name;
}

std::optional<SafetyCopyStamp> parse_safety_copy_name(std::string_view name) {
  // Accepts the shape safety_copy_name writes. Names without the prefix and suffix, or without a
  // date parse_date takes followed by three dash-led two-digit fields, give nullopt.
  if (!name.starts_with(kSafetyPrefix) || !name.ends_with(kSafetySuffix)) return std::nullopt;
  std::string_view rest =
      name.substr(kSafetyPrefix.size(), name.size() - kSafetyPrefix.size() - kSafetySuffix.size());
  // "YYYY-MM-DD-HH-MM-SS" is 19 characters.
  if (rest.size() < 19 || !parse_date(rest.substr(0, 10))) return std::nullopt;
  // The clock fields are checked only as digits; their values are not range-checked.
  const std::string_view clock = rest.substr(10, 9);
  if (clock[0] != '-' || clock[3] != '-' || clock[6] != '-' || !digits(clock.substr(1, 2)) ||
      !digits(clock.substr(4, 2)) || !digits(clock.substr(7, 2))) {
    return std::nullopt;
  }
  // The stamp keeps the 19-character date and time, with sequence 1 for a name that has no number.
  SafetyCopyStamp stamp{std::string(rest.substr(0, 19)), 1};
  std::string_view tail = rest.substr(19);
  if (tail.empty()) return stamp;
  // digits() refuses an empty number before tail[1] is read. The size limit keeps the number to
  // nine digits, which always fits in an int, so stoi cannot throw, and a leading zero is refused
  // so that each number has a single spelling.
  if (tail[0] != '-' || !digits(tail.substr(1)) || tail.size() > 10 || tail[1] == '0') {
    return std::nullopt;
  }
  stamp.sequence = std::stoi(std::string(tail.substr(1)));
  // "-1" is refused because sequence 1 is written without a number.
  if (stamp.sequence < 2) return std::nullopt;
  return stamp;
}

std::vector<std::string> safety_copies_to_remove(std::span<const std::string> names,
                                                 std::size_t keep) {
  std::vector<std::pair<SafetyCopyStamp, std::string>> copies;
  for (const std::string& n : names) {
    // Names that do not parse are ignored, so they are never returned for removal.
    if (auto stamp = parse_safety_copy_name(n)) copies.emplace_back(std::move(*stamp), n);
  }
  if (copies.size() <= keep) return {};
  std::sort(copies.begin(), copies.end());
  std::vector<std::string> out;
  // Returns all but the last keep entries of the sorted list: 5 copies with keep 3 give the first
  // 2, and keep 0 gives all of them.
  for (std::size_t i = 0; i + keep < copies.size(); ++i) out.push_back(copies[i].second);
  return out;
}

}  // namespace brivel
