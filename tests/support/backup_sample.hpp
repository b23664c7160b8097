// A small valid backup file to start test cases from: two challenges (one with a number of
// periods, one with an end date), two check-ins, two tasks and the three preferences.
#pragma once

#include <string>

#include "base/app_error.hpp"

namespace brivel::testing {

inline Json sample_backup() {
  return Json::parse(R"({
    "format": "brivel-backup",
    "version": 1,
    "exportedAt": "2026-11-09T08:15:00Z",
    "appVersion": "1.0.1",
    "data": {
      "challenges": [
        {"id": "c-read", "name": "Leer", "description": "20 páginas", "periodicity": "daily",
         "intervalDays": 1, "startDate": "2026-11-01", "endDate": null, "totalPeriods": 30,
         "weeklyTarget": null, "missedPolicy": "keep_pending", "archivedAt": null,
         "createdAt": "2026-11-01T08:00:00Z", "updatedAt": "2026-11-02T08:00:00Z"},
        {"id": "c-run", "name": "Correr", "description": null, "periodicity": "custom",
         "intervalDays": 3, "startDate": "2026-10-01", "endDate": "2026-12-31",
         "totalPeriods": null, "weeklyTarget": 2, "missedPolicy": "mark_missed",
         "archivedAt": "2026-11-05T10:00:00Z", "createdAt": "2026-10-01T08:00:00Z",
         "updatedAt": "2026-11-05T10:00:00Z"}
      ],
      "checkins": [
        {"id": 7, "challengeId": "c-read", "periodIndex": 0, "periodStart": "2026-11-01",
         "periodEnd": "2026-11-01", "status": "done", "markedAt": "2026-11-01T20:00:00Z",
         "markedOn": "2026-11-01"},
        {"id": 120, "challengeId": "c-run", "periodIndex": 2, "periodStart": "2026-10-07",
         "periodEnd": "2026-10-09", "status": "missed", "markedAt": "2026-10-10T06:00:00Z",
         "markedOn": "2026-10-10"}
      ],
      "tasks": [
        {"id": "t-buy", "title": "Comprar pan", "notes": null, "dueDate": "2026-11-10",
         "priority": "high", "completedAt": null, "createdAt": "2026-11-08T09:00:00Z",
         "updatedAt": "2026-11-08T09:00:00Z"},
        {"id": "t-call", "title": "Llamar", "notes": "antes de las 12", "dueDate": null,
         "priority": "low", "completedAt": "2026-11-07T12:00:00Z",
         "createdAt": "2026-11-06T09:00:00Z", "updatedAt": "2026-11-07T12:00:00Z"}
      ],
      "settings": {"theme": "dark", "notificationsEnabled": true, "reminderTime": "07:30"}
    }
  })");
}

// The sample as a file of version 2: its second check-in skipped, a pause of every challenge
// (open) and one of c-read, and two period notes, one on a period without a mark.
inline Json sample_backup_v2() {
  Json j = sample_backup();
  j["version"] = 2;
  j["data"]["checkins"][1]["status"] = "skipped";
  j["data"]["pauses"] = Json::parse(R"([
    {"id": "p-all", "challengeId": null, "startDate": "2026-11-20", "endDate": null,
     "createdAt": "2026-11-08T10:00:00Z", "updatedAt": "2026-11-08T10:00:00Z"},
    {"id": "p-read", "challengeId": "c-read", "startDate": "2026-11-03",
     "endDate": "2026-11-05", "createdAt": "2026-11-02T10:00:00Z",
     "updatedAt": "2026-11-03T10:00:00Z"}
  ])");
  j["data"]["periodNotes"] = Json::parse(R"([
    {"challengeId": "c-read", "periodIndex": 0, "note": "Capítulo 3 😀",
     "updatedAt": "2026-11-01T21:00:00Z"},
    {"challengeId": "c-run", "periodIndex": 5, "note": "Lluvia", "updatedAt":
     "2026-10-16T09:00:00Z"}
  ])");
  return j;
}

}  // namespace brivel::testing
