/*
 * Tests the backup validation rules: the checks check_backup runs on a parsed JSON file, the
 * file-name, count and size checks, the rollover bound on marks at import, safety-copy naming and
 * pruning, and the version an export writes. Most tests copy a sample backup, break it through a
 * small lambda and pass it to check_result, which turns the first Validation error into a {field,
 * message} pair. Each check throws, so only the first failing rule is reported. The case tables
 * therefore pin both the exact message and the order in which the checks fire.
 */
#include "logic/backup_rules.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "logic/backup_reader.hpp"
#include "support/backup_sample.hpp"

namespace brivel {
namespace {

using testing::sample_backup;
using testing::sample_backup_v2;

// {"field", "message"} of the error check_backup throws for `j`, or "(passed)".
std::pair<std::string, std::string> check_result(const Json& j) {
  // parse_backup sits outside the try, so a file that fails to parse escapes as an exception and
  // fails the test rather than being reported as a check result.
  BackupFile f = parse_backup(j.dump());
  try {
    check_backup(f);
  } catch (const AppError& e) {
    // Every rule here is expected to raise ErrorCode::Validation; the streamed message shows which
    // rule fired when the code is wrong.
    EXPECT_EQ(e.code(), ErrorCode::Validation) << e.message();
    // An error without details yields "(none)", so a case can tell a missing field apart from a
    // pass.
    std::string field = e.details() ? (*e.details())["field"].get<std::string>() : "(none)";
    return {field, e.message()};
  }
  // Reached only when check_backup returns normally; both halves hold the same marker so a case
  // can compare either one.
  return {"(passed)", "(passed)"};
}

// The untouched sample must pass, since every other case relies on its one change being the only
// fault.
TEST(BackupRulesTest, TheSampleFilePassesEveryCheck) {
  EXPECT_EQ(check_result(sample_backup()).first, "(passed)");
}

TEST(BackupRulesTest, JsonExtensionInAnyCase) {
  struct Case {
    std::string name;
    bool json;
  };
  // The suffix match ignores ASCII case only, so "copia.jsón" fails. A stem must precede ".json",
  // so ".json" alone fails while "a..json" passes. The suffix must also end the name, so
  // ".json.txt" and ".jsonx" fail.
  const Case cases[] = {
      {"brivel-backup-2026-11-09.json", true},
      {"copia.JSON", true},
      {"copia.Json", true},
      {"brivel-backup-2026-11-09.brivel.json", true},
      {"a..json", true},
      {"copia.txt", false},
      {"copia.json.txt", false},
      {"copia.jsonx", false},
      {"copia", false},
      {".json", false},
      {"", false},
      {"copia.", false},
      {"copia.jsón", false},
      {"copia.JS", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_json_extension(c.name), c.json) << c.name;
  try {
    // FAIL() is reached only if no exception is thrown. The expected JSON shows that to_json
    // writes the code, the message and a details object whose field is "path".
    check_json_extension("copia.txt");
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(
        e.to_json().dump(),
        R"({"code":"validation","message":"La copia de seguridad debe ser un archivo .json )"
        R"((por ejemplo, brivel-backup-2026-11-09.brivel.json).","details":{"field":"path"}})");
  }
}

TEST(BackupRulesTest, FileLabelIsTheNameOrBackup) {
  EXPECT_EQ(backup_file_label("copia.json"), "copia.json");
  // An empty name falls back to the label "backup".
  EXPECT_EQ(backup_file_label(""), "backup");
}

TEST(BackupRulesTest, CountsAreCheckedInOrderAgainstTheirLimits) {
  // Each limit is inclusive: the exact maxima pass.
  EXPECT_NO_THROW(check_record_counts(5000, 200000, 20000));
  struct Case {
    std::size_t challenges, checkins, tasks;
    std::string field, message;
  };
  // Each case keeps the earlier counts at or under their limits and breaks the later ones too. The
  // field that is reported therefore proves the order: challenges, then check-ins, then tasks.
  const Case cases[] = {
      {5001, 200001, 20001, "data.challenges",
       "La copia contiene 5001 retos y el máximo admitido es 5000."},
      {0, 200001, 20001, "data.checkins",
       "La copia contiene 200001 marcas y el máximo admitido es 200000."},
      {5000, 200000, 20001, "data.tasks",
       "La copia contiene 20001 tareas y el máximo admitido es 20000."},
  };
  for (const Case& c : cases) {
    try {
      check_record_counts(c.challenges, c.checkins, c.tasks);
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the next case.
      ADD_FAILURE() << c.message;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ((*e.details())["field"], c.field);
    }
  }
}

TEST(BackupRulesTest, SizeMessagesShowMegabytesWithOneDecimal) {
  // One byte over the limit still prints as 128.0, so the size is rounded to one decimal rather
  // than shown exactly.
  AppError over = oversized_export_error(kMaxBackupBytes + 1);
  EXPECT_EQ(over.code(), ErrorCode::Validation);
  // Export size errors carry no details and so name no field.
  EXPECT_FALSE(over.details().has_value());
  EXPECT_EQ(
      over.message(),
      "La copia generada ocupa 128.0 MB y supera el máximo de 128 MB que esta app puede volver "
      "a importar. Elimina retos o tareas antiguos antes de exportar.");
  // 943718 is just under 0.9 × 1048576 (943718.4), so the size is 25.8999… MB and shows as 25.9.
  // The value is rounded, not truncated, and a megabyte here is 1048576 bytes.
  EXPECT_NE(oversized_export_error(25 * 1048576 + 943718).message().find("ocupa 25.9 MB"),
            std::string::npos);
  // The import size error carries no details key in its JSON.
  EXPECT_EQ(oversized_import_error().to_json().dump(),
            R"({"code":"validation","message":"La copia supera el tamaño máximo de 128 MB."})");
}

TEST(BackupRulesTest, ChecksRunInOrderWithTheirMessagesAndFields) {
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    std::string field;
    std::string message;
  };
  auto challenge = [](Json& j) -> Json& { return j["data"]["challenges"][1]; };  // "c-run"
  auto checkin = [](Json& j) -> Json& { return j["data"]["checkins"][1]; };      // id 120
  auto task = [](Json& j) -> Json& { return j["data"]["tasks"][1]; };            // "t-call"
  // This prefix is shared by every timestamp message; the rest names the field's path, for example
  // ts + "challenges.archivedAt'.".
  const std::string ts = "La copia contiene una fecha y hora no válida en '";
  // The single-line cases pin more rules. appVersion counts as blank after trimming tab, no-break
  // and ideographic spaces. The reminder needs two ASCII digits, a colon and two digits, so "7:30"
  // or a non-ASCII digit fails on format, while "24:00" and "23:60" fail on range. An interval
  // outside 1 to 365 fails before the periodicity check.
  const Case cases[] = {
      // The envelope, in order: each case breaks its own rule and every later one.
      {"format",
       [](Json& j) {
         j["format"] = "otra-app";
         j["version"] = 2;
       },
       "format", "El archivo no es una copia de Brivel: se esperaba el formato 'brivel-backup'."},
      {"version 3",
       [](Json& j) {
         // Version 3 is above the supported maximum of 2, so the bad exportedAt set beside it is
         // never reached.
         j["version"] = 3;
         j["exportedAt"] = "ayer";
       },
       "version",
       "La copia usa la versión 3, pero esta app solo admite hasta la versión 2. Actualiza Brivel "
       "para poder importarla."},
      {"version 0", [](Json& j) { j["version"] = 0; }, "version",
       "La copia usa la versión 0, pero esta app solo admite hasta la versión 2. Actualiza Brivel "
       "para poder importarla."},
      {"exportedAt",
       [](Json& j) {
         // A bare date is not a full timestamp, so exportedAt fails before the blank appVersion is
         // checked.
         j["exportedAt"] = "2026-11-09";
         j["appVersion"] = " ";
       },
       "exportedAt", ts + "exportedAt'."},
      {"appVersion of spaces", [](Json& j) { j["appVersion"] = " \t\u00a0\u3000 "; }, "appVersion",
       "La copia no indica qué versión de Brivel la generó."},
      {"reminder format", [](Json& j) { j["data"]["settings"]["reminderTime"] = "7:30"; },
       "settings.reminderTime",
       "La hora del recordatorio de la copia debe tener el formato HH:MM."},
      {"reminder with other digits",
       [](Json& j) { j["data"]["settings"]["reminderTime"] = "0٧:30"; }, "settings.reminderTime",
       "La hora del recordatorio de la copia debe tener el formato HH:MM."},
      {"reminder hour", [](Json& j) { j["data"]["settings"]["reminderTime"] = "24:00"; },
       "settings.reminderTime",
       "La hora del recordatorio de la copia debe estar entre 00:00 y 23:59."},
      {"reminder minute", [](Json& j) { j["data"]["settings"]["reminderTime"] = "23:60"; },
       "settings.reminderTime",
       "La hora del recordatorio de la copia debe estar entre 00:00 y 23:59."},
      {"reminder before challenges",
       [&](Json& j) {
         // An invalid reminder next to an empty challenge id is what gets reported, so settings
         // are checked before any challenge.
         j["data"]["settings"]["reminderTime"] = "x";
         challenge(j)["id"] = "";
       },
       "settings.reminderTime",
       "La hora del recordatorio de la copia debe tener el formato HH:MM."},
      // Challenges.
      {"challenge without id", [&](Json& j) { challenge(j)["id"] = " \u2003"; }, "challenges.id",
       "La copia contiene un reto sin identificador."},
      {"challenge twice",
       [&](Json& j) {
         // The duplicate id is reported even though the empty name would also fail, so uniqueness
         // is checked before the name.
         challenge(j)["id"] = "c-read";
         challenge(j)["name"] = "";
       },
       "challenges.id", "La copia contiene el reto 'c-read' más de una vez."},
      {"ids differing in case are distinct",
       [&](Json& j) {
         // Ids compare case-sensitively, so "C-READ" is a new id. The check-in that pointed at the
         // renamed challenge is moved to the new id so that no dangling reference fails the case.
         challenge(j)["id"] = "C-READ";
         checkin(j)["challengeId"] = "C-READ";
       },
       "(passed)", "(passed)"},
      {"name empty", [&](Json& j) { challenge(j)["name"] = "  "; }, "challenges.name",
       "El reto 'c-run' de la copia debe tener un nombre de entre 1 y 120 caracteres."},
      {"name of 121", [&](Json& j) { challenge(j)["name"] = std::string(121, 'n'); },
       "challenges.name",
       "El reto 'c-run' de la copia debe tener un nombre de entre 1 y 120 caracteres."},
      {"name of 120 letters ñ",
       [&](Json& j) {
         // Lengths count characters after trimming. 120 two-byte letters (240 bytes) inside spaces
         // pass, while 121 ASCII letters fail.
         std::string name;
         for (int i = 0; i < 120; ++i) name += "ñ";
         challenge(j)["name"] = "  " + name + "  ";
       },
       "(passed)", "(passed)"},
      {"interval 0", [&](Json& j) { challenge(j)["intervalDays"] = 0; }, "challenges.intervalDays",
       "El reto 'c-run' de la copia tiene un intervalo fuera del rango 1\u2013365."},
      {"interval 366", [&](Json& j) { challenge(j)["intervalDays"] = 366; },
       "challenges.intervalDays",
       "El reto 'c-run' de la copia tiene un intervalo fuera del rango 1\u2013365."},
      {"custom with 1", [&](Json& j) { challenge(j)["intervalDays"] = 1; },
       "challenges.intervalDays",
       "El intervalo del reto 'c-run' no es coherente con su periodicidad."},
      {"weekly with 7",
       [&](Json& j) {
         // The periodicity decides which intervals fit. Weekly with 7 and the sample's periodicity
         // with 1 both fail on intervalDays, while daily with 1 passes.
         challenge(j)["periodicity"] = "weekly";
         challenge(j)["intervalDays"] = 7;
       },
       "challenges.intervalDays",
       "El intervalo del reto 'c-run' no es coherente con su periodicidad."},
      {"daily with 1",
       [&](Json& j) {
         challenge(j)["periodicity"] = "daily";
         challenge(j)["intervalDays"] = 1;
       },
       "(passed)", "(passed)"},
      {"start before 1900", [&](Json& j) { challenge(j)["startDate"] = "1899-12-31"; },
       "challenges.startDate",
       "El reto 'c-run' de la copia tiene una fecha de inicio fuera del rango "
       "1900-01-01\u20132100-12-31."},
      {"end after 2100", [&](Json& j) { challenge(j)["endDate"] = "2101-01-01"; },
       "challenges.endDate",
       "El reto 'c-run' de la copia tiene una fecha de fin fuera del rango "
       "1900-01-01\u20132100-12-31."},
      {"both end and count", [&](Json& j) { challenge(j)["totalPeriods"] = 0; },
       "challenges.endDate",
       "El reto 'c-run' de la copia debe indicar una fecha de fin o un número de periodos, pero no "
       "ambos."},
      {"neither end nor count", [&](Json& j) { challenge(j)["endDate"] = nullptr; },
       "challenges.endDate",
       "El reto 'c-run' de la copia debe indicar una fecha de fin o un número de periodos, pero no "
       "ambos."},
      {"ends before it starts", [&](Json& j) { challenge(j)["endDate"] = "2026-09-30"; },
       "challenges.endDate", "El reto 'c-run' de la copia termina antes de empezar."},
      {"zero periods",
       [&](Json& j) {
         // When both an end date and a count are present, the error goes to endDate even if the
         // count is 0. Only after the end is cleared is the count itself checked, against the
         // range 1 to 100000.
         challenge(j)["endDate"] = nullptr;
         challenge(j)["totalPeriods"] = 0;
       },
       "challenges.totalPeriods", "El reto 'c-run' de la copia debe tener al menos un periodo."},
      {"too many periods",
       [&](Json& j) {
         challenge(j)["endDate"] = nullptr;
         challenge(j)["totalPeriods"] = 100001;
       },
       "challenges.totalPeriods",
       "El reto 'c-run' de la copia supera el máximo de 100000 periodos."},
      {"weekly target 8", [&](Json& j) { challenge(j)["weeklyTarget"] = 8; },
       "challenges.weeklyTarget",
       "El umbral semanal del reto 'c-run' de la copia debe estar entre 1 y 7."},
      {"weekly target 0", [&](Json& j) { challenge(j)["weeklyTarget"] = 0; },
       "challenges.weeklyTarget",
       "El umbral semanal del reto 'c-run' de la copia debe estar entre 1 y 7."},
      {"archivedAt", [&](Json& j) { challenge(j)["archivedAt"] = "2026-13-01T00:00:00Z"; },
       "challenges.archivedAt", ts + "challenges.archivedAt'."},
      {"createdAt",
       [&](Json& j) {
         // Clearing both timestamps reports createdAt, so createdAt is checked before updatedAt.
         challenge(j)["createdAt"] = "";
         challenge(j)["updatedAt"] = "";
       },
       "challenges.createdAt", ts + "challenges.createdAt'."},
      {"updatedAt", [&](Json& j) { challenge(j)["updatedAt"] = "2026-11-05T10:00:00"; },
       "challenges.updatedAt", ts + "challenges.updatedAt'."},
      {"other RFC 3339 forms",
       [&](Json& j) {
         // Timestamps accept a space in place of T, a numeric offset, lowercase t and z, and
         // fractional seconds. The other cases show that a bare date, a missing offset, missing
         // seconds, month 13, hour 25 and second 60 are refused.
         challenge(j)["createdAt"] = "2026-11-09 08:00:00+01:00";
         challenge(j)["updatedAt"] = "2026-11-09t08:00:00.123456z";
       },
       "(passed)", "(passed)"},
      {"challenges before check-ins",
       [&](Json& j) {
         challenge(j)["name"] = "";
         checkin(j)["id"] = 0;
       },
       "challenges.name",
       "El reto 'c-run' de la copia debe tener un nombre de entre 1 y 120 caracteres."},
      // Check-ins.
      {"check-in id 0", [&](Json& j) { checkin(j)["id"] = 0; }, "checkins.id",
       "La copia contiene una marca con un identificador no válido."},
      {"check-in id over 10^9", [&](Json& j) { checkin(j)["id"] = 1000000001; }, "checkins.id",
       "La copia contiene una marca con un identificador no válido."},
      {"check-in id 10^9", [&](Json& j) { checkin(j)["id"] = 1000000000; }, "(passed)", "(passed)"},
      {"check-in twice", [&](Json& j) { checkin(j)["id"] = 7; }, "checkins.id",
       "La copia contiene la marca con id 7 más de una vez."},
      {"check-in of another challenge", [&](Json& j) { checkin(j)["challengeId"] = "c-swim"; },
       "checkins.challengeId",
       "La marca del reto 'c-swim' hace referencia a un reto que no existe en la copia."},
      {"negative period", [&](Json& j) { checkin(j)["periodIndex"] = -1; }, "checkins.periodIndex",
       "La copia contiene una marca con un índice de periodo negativo."},
      {"two marks for one period",
       [&](Json& j) {
         // Check-in ids must lie in 1 to 1000000000 inclusive and must be unique. A mark's
         // challengeId must name a challenge in the file. A challenge may hold only one mark per
         // period index, so moving this mark onto c-read's period 0 clashes with the mark already
         // there.
         checkin(j)["challengeId"] = "c-read";
         checkin(j)["periodIndex"] = 0;
       },
       "checkins.periodIndex", "La copia contiene dos marcas para el periodo 0 del reto 'c-read'."},
      {"period ends before it starts", [&](Json& j) { checkin(j)["periodEnd"] = "2026-10-06"; },
       "checkins.periodEnd", "La marca del periodo 2 del reto 'c-run' termina antes de empezar."},
      {"markedAt", [&](Json& j) { checkin(j)["markedAt"] = "2026-10-10T06:00Z"; },
       "checkins.markedAt", ts + "checkins.markedAt'."},
      {"check-ins before tasks",
       [&](Json& j) {
         // Each group is checked in full before the next, so a bad markedAt wins over an empty
         // task id.
         checkin(j)["markedAt"] = "";
         task(j)["id"] = "";
       },
       "checkins.markedAt", ts + "checkins.markedAt'."},
      // Tasks.
      {"task without id", [&](Json& j) { task(j)["id"] = "\n"; }, "tasks.id",
       "La copia contiene una tarea sin identificador."},
      {"task twice", [&](Json& j) { task(j)["id"] = "t-buy"; }, "tasks.id",
       "La copia contiene la tarea 't-buy' más de una vez."},
      {"task with a challenge's id", [&](Json& j) { task(j)["id"] = "c-read"; }, "(passed)",
       "(passed)"},
      {"title empty", [&](Json& j) { task(j)["title"] = "\u00a0"; }, "tasks.title",
       "La tarea 't-call' de la copia debe tener un título de entre 1 y 200 caracteres."},
      {"title of 201", [&](Json& j) { task(j)["title"] = std::string(201, 't'); }, "tasks.title",
       "La tarea 't-call' de la copia debe tener un título de entre 1 y 200 caracteres."},
      {"completedAt", [&](Json& j) { task(j)["completedAt"] = "mañana"; }, "tasks.completedAt",
       ts + "tasks.completedAt'."},
      {"task createdAt", [&](Json& j) { task(j)["createdAt"] = "2026-11-06"; }, "tasks.createdAt",
       ts + "tasks.createdAt'."},
      {"task updatedAt", [&](Json& j) { task(j)["updatedAt"] = "2026-11-07T25:00:00Z"; },
       "tasks.updatedAt", ts + "tasks.updatedAt'."},
  };
  // Tasks follow the same pattern. Ids are trimmed and must be unique among tasks only, so reusing
  // a challenge's id passes. Titles hold 1 to 200 characters after trimming, so a lone no-break
  // space is empty.
  for (const Case& c : cases) {
    // Each case starts from a fresh sample, so one case's changes never leak into the next.
    Json j = sample_backup();
    c.change(j);
    auto [field, message] = check_result(j);
    EXPECT_EQ(field, c.field) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST(BackupRulesTest, TheFirstBrokenRecordInFileOrderIsReported) {
  Json j = sample_backup();
  // Both challenges break the same rule, and the first one in the array, c-read, is the one named.
  j["data"]["challenges"][0]["name"] = "";
  j["data"]["challenges"][1]["name"] = "";
  EXPECT_EQ(check_result(j).second,
            "El reto 'c-read' de la copia debe tener un nombre de entre 1 y 120 caracteres.");
}

TEST(BackupRulesTest, RecordCountsAreCheckedBeforeTheRecords) {
  Json j = sample_backup();
  // A copy of the first task with an empty title is added 20001 times; with the sample's two tasks
  // that makes 20003. The count error still wins over every invalid record.
  Json task = j["data"]["tasks"][0];
  task["title"] = "";
  for (int i = 0; i < 20001; ++i) {
    task["id"] = "t" + std::to_string(i);
    j["data"]["tasks"].push_back(task);
  }
  EXPECT_EQ(check_result(j),
            std::make_pair(std::string("data.tasks"),
                           std::string("La copia contiene 20003 tareas y el máximo admitido es "
                                       "20000.")));
}

// The first challenge named by the rollover bound of an import on 2026-11-09, or "(passed)".
std::string rollover_bound_result(const BackupData& data) {
  try {
    // A fixed import day keeps the number of periods to settle repeatable.
    check_backup_rollover(data, Date::ymd(2026, 11, 9));
  } catch (const AppError& e) {
    EXPECT_EQ(e.code(), ErrorCode::Validation);
    // The rollover error is always attributed to the challenge's startDate.
    EXPECT_EQ((*e.details())["field"], "challenges.startDate");
    return e.message();
  }
  return "(passed)";
}

TEST(BackupRulesTest, AnImportWhoseRolloverWouldPassTheCheckinLimitIsRefused) {
  // A daily mark_missed challenge from the earliest start has 46333 periods to settle on
  // 2026-11-09; four of them leave room for 14668 other check-ins.
  const BackupData sample = parse_backup(sample_backup().dump()).data;
  // This copy starts at the earliest allowed date, allows the largest period count and turns
  // missed periods into marks, so it owes the most marks a challenge can.
  Challenge old = sample.challenges[0];
  old.fields.start_date = "1900-01-01";
  old.fields.total_periods = 100000;
  old.fields.missed_policy = MissedPolicy::MarkMissed;
  Checkin mark = sample.checkins[0];
  // with() appends copies named c0, c1, … and `other_marks` extra marks whose ids and period
  // indexes start at 1000, then applies `change` and runs the bound. old and mark are captured by
  // reference and rewritten on every call, but each field they change is reset inside the loops.
  auto with = [&](int challenges, int other_marks, auto&& change) {
    BackupData d = sample;
    for (int i = 0; i < challenges; ++i) {
      old.id = "c" + std::to_string(i);
      d.challenges.push_back(old);
    }
    // Marks of c-read: never settled by the rollover, since it keeps its periods pending.
    for (int i = 0; i < other_marks; ++i) {
      mark.id = 1000 + i;
      mark.period_index = 1000 + i;
      d.checkins.push_back(mark);
    }
    change(d);
    return rollover_bound_result(d);
  };
  auto same = [](BackupData&) {};
  const std::string fourth =
      "El reto 'c3' de la copia tendría 46333 periodos pasados marcados como no cumplidos al "
      "importarla, y los datos superarían el máximo de 200000 marcas que admite una copia de "
      "seguridad.";
  struct Case {
    std::string name;
    std::string result;
    std::string expected;
  };
  // Each rolling copy owes 46333 marks, so four owe 185332. With the sample's two marks and 14666
  // more the total is exactly 200000, which passes, while one more mark makes 200001. With six
  // copies and no extra marks, the running total first passes the limit at the fifth copy, c4
  // (231667). Every with() call runs while this array is built.
  const Case cases[] = {
      {"the sample", rollover_bound_result(sample), "(passed)"},
      {"four challenges and the file's marks up to the limit", with(4, 14666, same), "(passed)"},
      {"one mark more", with(4, 14667, same), fourth},
      {"the first challenge in file order past the limit is named", with(6, 0, same),
       "El reto 'c4' de la copia tendría 46333 periodos pasados marcados como no cumplidos al "
       "importarla, y los datos superarían el máximo de 200000 marcas que admite una copia de "
       "seguridad."},
      {"archived challenges are not rolled over",
       with(6, 0,
            [](BackupData& d) {
              // Archiving c3 and c4 leaves four rolling copies, which owe 185334 marks together
              // with the sample's two.
              d.challenges[3].archived_at = "2026-01-01T00:00:00Z";
              d.challenges[4].archived_at = "2026-01-01T00:00:00Z";
            }),
       "(passed)"},
      {"nor are those that keep their periods pending",
       with(
           5, 0,
           [](BackupData& d) { d.challenges[2].fields.missed_policy = MissedPolicy::KeepPending; }),
       "(passed)"},
      {"a mark of a settled period takes the place of a missed one",
       with(4, 14666,
            [&](BackupData& d) {
              // Ten marks on c0's periods 0 to 9 add ten marks but also settle ten of c0's
              // periods, so c0 owes 46323 and the total stays at 200000.
              Checkin settled = mark;
              settled.challenge_id = "c0";
              for (int i = 0; i < 10; ++i) {
                settled.id = 500000 + i;
                settled.period_index = i;
                d.checkins.push_back(settled);
              }
            }),
       "(passed)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(SafetyCopyNameTest, NamesCarryTheLocalDateAndTime) {
  const Date day = Date::ymd(2026, 11, 9);
  // The local date and time are written as dashed fields; a sequence adds a numeric suffix.
  EXPECT_EQ(safety_copy_name(day, {8, 5, 3}), "brivel-backup-2026-11-09-08-05-03.json");
  EXPECT_EQ(safety_copy_name(day, {23, 59, 59}, 2), "brivel-backup-2026-11-09-23-59-59-2.json");
  EXPECT_TRUE(has_json_extension(safety_copy_name(day, {0, 0, 0})));
  for (int sequence : {1, 2, 17}) {
    auto stamp = parse_safety_copy_name(safety_copy_name(day, {8, 5, 3}, sequence));
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->date_time, "2026-11-09-08-05-03");
    EXPECT_EQ(stamp->sequence, sequence);
  }
  // The parser accepts only names that safety_copy_name can produce. A name built with sequence 1
  // parses back, yet a literal "-1" suffix and a zero-padded "-02" are refused. An impossible
  // date, colons, a plain export name or a .tmp tail also fail.
  for (const char* other :
       {"brivel-backup-2026-11-09.json", "brivel-backup-2026-11-09-08-05-03.json.tmp",
        ".brivel-backup-abc123.tmp", "brivel-backup-2026-11-09-08-05-03-1.json",
        "brivel-backup-2026-11-09-08-05-03-02.json", "brivel-backup-2026-02-30-08-05-03.json",
        "brivel-backup-2026-11-09-08:05:03.json", "notas.txt"}) {
    EXPECT_FALSE(parse_safety_copy_name(other).has_value()) << other;
  }
}

TEST(SafetyCopyNameTest, OnlyTheNewestTenSafetyCopiesStay) {
  // Files that are not safety copies must never be listed for removal.
  std::vector<std::string> names = {"notas.txt", "brivel-backup-2026-11-09.json"};
  for (int day = 1; day <= 12; ++day) {
    names.push_back(safety_copy_name(*Date::from_ymd(2026, 10, day), {9, 0, 0}));
  }
  // Two more copies on the last day, with sequences 2 and 10, make 14 safety copies in all.
  names.push_back(safety_copy_name(Date::ymd(2026, 10, 12), {9, 0, 0}, 2));
  names.push_back(safety_copy_name(Date::ymd(2026, 10, 12), {9, 0, 0}, 10));
  // The input now arrives newest first, yet the result lists the four oldest copies oldest first,
  // so the output order is not the input order.
  std::reverse(names.begin(), names.end());
  std::vector<std::string> removed = safety_copies_to_remove(names);
  EXPECT_EQ(removed, (std::vector<std::string>{
                         "brivel-backup-2026-10-01-09-00-00.json",
                         "brivel-backup-2026-10-02-09-00-00.json",
                         "brivel-backup-2026-10-03-09-00-00.json",
                         "brivel-backup-2026-10-04-09-00-00.json",
                     }));
  // The first ten names of the reversed list are exactly ten safety copies, so nothing is removed
  // at the limit.
  EXPECT_TRUE(
      safety_copies_to_remove(std::vector<std::string>(names.begin(), names.begin() + 10)).empty());
}

// ---------------------------------------------------------------------------------------------
// Version 2.

TEST(BackupRulesTest, Version2ChecksItsPausesAndNotesAfterTheTasks) {
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    std::string field;
    std::string message;
  };
  auto pause = [](Json& j) -> Json& { return j["data"]["pauses"][1]; };      // "p-read"
  auto note = [](Json& j) -> Json& { return j["data"]["periodNotes"][1]; };  // c-run, 5
  const std::string ts = "La copia contiene una fecha y hora no válida en '";
  // Builds multibyte note texts by concatenating s n times.
  auto repeat = [](std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const Case cases[] = {
      {"the sample", [](Json&) {}, "(passed)", "(passed)"},
      {"version 1 and 2 both pass", [](Json& j) { j["version"] = 2; }, "(passed)", "(passed)"},
      {"tasks before pauses",
       [&](Json& j) {
         // An empty task id is reported before the broken pause, so tasks are checked before
         // pauses.
         j["data"]["tasks"][0]["id"] = "";
         pause(j)["id"] = "";
       },
       "tasks.id", "La copia contiene una tarea sin identificador."},
      // Pauses.
      {"pause without id", [&](Json& j) { pause(j)["id"] = " "; }, "pauses.id",
       "La copia contiene una pausa sin identificador."},
      {"pause twice",
       [&](Json& j) {
         // The duplicate id is reported even though the pause now also points at a missing
         // challenge, so uniqueness comes first.
         pause(j)["id"] = "p-all";
         pause(j)["challengeId"] = "c-swim";
       },
       "pauses.id", "La copia contiene la pausa 'p-all' más de una vez."},
      {"pause with a challenge's id", [&](Json& j) { pause(j)["id"] = "c-read"; }, "(passed)",
       "(passed)"},
      {"pause of a challenge not in the file", [&](Json& j) { pause(j)["challengeId"] = "c-swim"; },
       "pauses.challengeId",
       "La pausa 'p-read' hace referencia al reto 'c-swim', que no existe en la copia."},
      {"pause ends before it starts", [&](Json& j) { pause(j)["endDate"] = "2026-11-02"; },
       "pauses.endDate", "La pausa 'p-read' de la copia termina antes de empezar."},
      {"pause of one day", [&](Json& j) { pause(j)["endDate"] = "2026-11-03"; }, "(passed)",
       "(passed)"},
      {"pause createdAt", [&](Json& j) { pause(j)["createdAt"] = "2026-11-02"; },
       "pauses.createdAt", ts + "pauses.createdAt'."},
      {"pause updatedAt", [&](Json& j) { pause(j)["updatedAt"] = "2026-11-03T10:00:60Z"; },
       "pauses.updatedAt", ts + "pauses.updatedAt'."},
      {"pauses before notes",
       [&](Json& j) {
         // A bad pause timestamp wins over an empty note, so pauses are checked before notes.
         pause(j)["updatedAt"] = "";
         note(j)["note"] = "";
       },
       "pauses.updatedAt", ts + "pauses.updatedAt'."},
      // Period notes.
      {"note of a challenge not in the file", [&](Json& j) { note(j)["challengeId"] = "c-swim"; },
       "periodNotes.challengeId",
       "La nota del reto 'c-swim' hace referencia a un reto que no existe en la copia."},
      {"note of a negative period", [&](Json& j) { note(j)["periodIndex"] = -1; },
       "periodNotes.periodIndex", "La copia contiene una nota con un índice de periodo negativo."},
      {"two notes for one period",
       [&](Json& j) {
         // Each challenge may hold one note per period, and c-read already has a note for period
         // 0.
         note(j)["challengeId"] = "c-read";
         note(j)["periodIndex"] = 0;
       },
       "periodNotes.periodIndex",
       "La copia contiene dos notas para el periodo 0 del reto 'c-read'."},
      {"note and mark on one period",
       [&](Json& j) {
         // Notes and marks are counted apart: c-run's period 2 may hold both a mark and a note.
         note(j)["challengeId"] = "c-run";
         note(j)["periodIndex"] = 2;
       },
       "(passed)", "(passed)"},
      {"note empty after trimming", [&](Json& j) { note(j)["note"] = " \n\u00a0"; },
       "periodNotes.note",
       "La nota del periodo 5 del reto 'c-run' de la copia debe tener entre 1 y 500 caracteres."},
      {"note of 501", [&](Json& j) { note(j)["note"] = repeat("ñ", 501); }, "periodNotes.note",
       "La nota del periodo 5 del reto 'c-run' de la copia debe tener entre 1 y 500 caracteres."},
      {"note of 500 within spaces",
       [&](Json& j) { note(j)["note"] = " " + repeat("😀", 500) + " "; }, "(passed)", "(passed)"},
      {"note updatedAt", [&](Json& j) { note(j)["updatedAt"] = "ayer"; }, "periodNotes.updatedAt",
       ts + "periodNotes.updatedAt'."},
  };
  // Notes are trimmed, including newlines and no-break spaces, then counted in characters. 500
  // four-byte emoji inside spaces pass, while 501 two-byte letters fail. A pause fails only when
  // its end falls before the latest end that is still accepted.
  for (const Case& c : cases) {
    Json j = sample_backup_v2();
    c.change(j);
    auto [field, message] = check_result(j);
    EXPECT_EQ(field, c.field) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST(BackupRulesTest, PausesAndNotesHaveCountLimitsOfTheirOwn) {
  // The pause and note limits are inclusive as well, at 5000 and 200000.
  EXPECT_NO_THROW(check_record_counts(5000, 200000, 20000, 5000, 200000));
  struct Case {
    std::size_t pauses, notes;
    std::string field, message;
  };
  const Case cases[] = {
      {5001, 200001, "data.pauses", "La copia contiene 5001 pausas y el máximo admitido es 5000."},
      {5000, 200001, "data.periodNotes",
       "La copia contiene 200001 notas y el máximo admitido es 200000."},
  };
  for (const Case& c : cases) {
    try {
      // The first three counts stay at zero, so only the pause and note limits can fire.
      check_record_counts(0, 0, 0, c.pauses, c.notes);
      ADD_FAILURE() << c.message;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ((*e.details())["field"], c.field);
    }
  }
  // In a file, after the tasks' count and before any record.
  Json j = sample_backup_v2();
  // The challenge with an empty name would fail as a record, but the count of notes is checked
  // first. Period indexes from 100 upward keep the added notes from clashing with one another.
  j["data"]["challenges"][0]["name"] = "";
  Json note = j["data"]["periodNotes"][0];
  for (int i = 0; i < 200001; ++i) {
    note["periodIndex"] = 100 + i;
    j["data"]["periodNotes"].push_back(note);
  }
  EXPECT_EQ(check_result(j).first, "data.periodNotes");
}

TEST(BackupRulesTest, TheVersionAnExportWritesFollowsItsData) {
  struct Case {
    std::string name;
    std::function<void(BackupData&)> change;
    std::uint32_t version;
  };
  // An export is version 1 unless its data uses a skipped mark, a pause or a note; empty data
  // stays at 1.
  const Case cases[] = {
      {"nothing new", [](BackupData&) {}, 1},
      {"no records at all", [](BackupData& d) { d = {}; }, 1},
      {"a skipped mark", [](BackupData& d) { d.checkins.back().status = PeriodStatus::Skipped; },
       2},
      {"a pause",
       [](BackupData& d) {
         d.pauses.push_back({"p", std::nullopt, Date::ymd(2026, 1, 1)});
       },
       2},
      {"a note",
       [](BackupData& d) {
         d.period_notes.push_back({"c-read", 1, "x", "t"});
       },
       2},
  };
  for (const Case& c : cases) {
    BackupData d = parse_backup(sample_backup().dump()).data;
    c.change(d);
    EXPECT_EQ(backup_version_for(d), c.version) << c.name;
  }
}

TEST(BackupRulesTest, ASkippedMarkTakesThePlaceOfAMissedOneInTheRolloverBound) {
  // A daily mark_missed challenge from the earliest start owes 46333 marks on 2026-11-09; with
  // the file's two marks, four of them and 14666 more marks fill what a backup may hold.
  BackupData d = parse_backup(sample_backup_v2().dump()).data;
  Challenge old = d.challenges[0];
  old.fields.start_date = "1900-01-01";
  old.fields.total_periods = 100000;
  old.fields.missed_policy = MissedPolicy::MarkMissed;
  for (int i = 0; i < 4; ++i) {
    old.id = "c" + std::to_string(i);
    d.challenges.push_back(old);
  }
  Checkin mark = d.checkins[0];
  // 14667 extra marks plus the file's two make 14669, and with the four copies' 185332 marks the
  // total is 200001, one over the limit.
  for (int i = 0; i < 14667; ++i) {
    mark.id = 1000 + i;
    mark.period_index = 1000 + i;
    d.checkins.push_back(mark);
  }
  EXPECT_NE(rollover_bound_result(d), "(passed)");
  // One settled period of c0 skipped: the rollover owes it one mark less.
  mark.challenge_id = "c0";
  mark.status = PeriodStatus::Skipped;
  mark.id = 999;
  mark.period_index = 0;
  d.checkins.back() = mark;
  EXPECT_EQ(rollover_bound_result(d), "(passed)");
}

}  // namespace
}  // namespace brivel
