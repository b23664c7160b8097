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

}  // namespace brivel::testing
