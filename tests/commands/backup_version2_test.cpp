// The backup file's version 2 through the commands: skipped marks, pauses and period notes travel
// in it, and data without them keeps making the version 1 file it always made.
#include <fstream>
#include <functional>
#include <sstream>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "support/backup_sample.hpp"
#include "support/challenge_test.hpp"
#include "support/temp_dir.hpp"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using testing::sample_backup;
using testing::sample_backup_v2;
using testing::TempDir;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class BackupVersion2Test : public testing::ChallengeTest {
 protected:
  std::string file(const std::string& name) const { return (files.path() / name).string(); }

  Json export_to(const std::string& name) { return f.ok("export_backup", {{"path", file(name)}}); }
  Json import_from(const std::string& name) {
    return f.ok("import_backup", {{"path", file(name)}});
  }

  void sql(const std::string& statement) {
    f.state->db.with([&](SQLite::Database& db) { db.exec(statement); });
  }

  std::vector<std::string> rows(const std::string& query) {
    return f.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db, query);
      std::vector<std::string> out;
      while (q.executeStep()) {
        std::string row;
        for (int i = 0; i < q.getColumnCount(); ++i) {
          row += q.getColumn(i).isNull() ? std::string("NULL") : q.getColumn(i).getString();
          row += '|';
        }
        out.push_back(row);
      }
      return out;
    });
  }

  // The rows of every table a backup carries, settings aside.
  std::vector<std::string> data_rows() {
    std::vector<std::string> out;
    for (const char* query :
         {"SELECT * FROM challenges ORDER BY id", "SELECT * FROM checkins ORDER BY id",
          "SELECT * FROM tasks ORDER BY id", "SELECT * FROM pauses ORDER BY id",
          "SELECT * FROM period_notes ORDER BY challenge_id, period_index"}) {
      for (std::string& r : rows(query)) out.push_back(std::string(query) + ": " + r);
    }
    return out;
  }

  // Two challenges with marks, a task, and (unless `plain`) one of each addition of version 2.
  void populate(bool plain) {
    challenge("read", "daily", "2026-11-01", {{"totalPeriods", 30}});
    challenge("swim", "weekly", "2026-10-05", {{"endDate", "2026-12-27"}});
    mark("read", 0, "done");
    mark("read", 1, "missed");
    mark("swim", 1, "done");
    f.ok("create_task", {{"input", {{"id", "t"}, {"title", "Tarea"}, {"priority", "low"}}}});
    if (plain) return;
    sql("UPDATE checkins SET status = 'skipped' WHERE challenge_id = 'read' AND period_index = 1");
    sql("INSERT INTO pauses VALUES ('p-all', NULL, '2026-11-20', NULL, '2026-11-08T10:00:00Z', "
        "'2026-11-08T10:00:00Z'), ('p-read', 'read', '2026-11-03', '2026-11-05', "
        "'2026-11-02T10:00:00Z', '2026-11-03T10:00:00Z')");
    sql("INSERT INTO period_notes VALUES ('read', 4, 'Sin marca', '2026-11-05T21:00:00Z'), "
        "('read', 0, 'Capítulo 3', '2026-11-01T21:00:00Z')");
  }

  TempDir files;
};

TEST_F(BackupVersion2Test, AVersion1FileOfTheEarlierProgramImportsAndExportsToTheSameBytes) {
  // Made by the export before version 2 existed, on 2026-11-09 at 08:15 UTC: challenges of every
  // kind (one archived), done marks and the missed ones of the rollover, tasks, preferences.
  const fs::path fixture =
      fs::path(BRIVEL_SOURCE_DIR) / "tests" / "commands" / "data" / "backup-version-1.json";
  const std::string before = read_text(fixture);
  ASSERT_FALSE(before.empty());
  write_text(file("antes.json"), before);
  const Json imported = import_from("antes.json");
  EXPECT_EQ(imported.dump(), R"({"challenges":3,"checkins":54,"tasks":3})");
  EXPECT_EQ(f.ok("inspect_backup", {{"path", file("antes.json")}}).dump(),
            R"({"exportedAt":"2026-11-09T08:15:00Z","appVersion":"1.0.1","challenges":3,)"
            R"("checkins":54,"tasks":3})");
  const Json summary = export_to("despues.json");
  EXPECT_EQ(read_text(file("despues.json")), before);
  EXPECT_EQ(summary["bytes"], before.size());
}

TEST_F(BackupVersion2Test, DataWithoutTheAdditionsExportsTheVersion1File) {
  populate(true);
  export_to("copia.json");
  const std::string text = read_text(file("copia.json"));
  const Json j = Json::parse(text);
  EXPECT_EQ(j["version"], 1);
  EXPECT_FALSE(j["data"].contains("pauses"));
  EXPECT_FALSE(j["data"].contains("periodNotes"));
  EXPECT_EQ(text, j.dump(2) + "\n");
}

TEST_F(BackupVersion2Test, EachAdditionAloneMakesTheExportVersion2) {
  populate(true);
  struct Case {
    std::string name;
    std::string add;
    std::string remove;
  };
  const Case cases[] = {
      {"a skipped mark", "UPDATE checkins SET status = 'skipped' WHERE period_index = 1",
       "UPDATE checkins SET status = 'missed' WHERE status = 'skipped'"},
      {"a pause", "INSERT INTO pauses VALUES ('p', 'swim', '2026-11-01', NULL, 'a', 'b')",
       "DELETE FROM pauses"},
      {"a note on a period without a mark", "INSERT INTO period_notes VALUES ('swim', 0, 'n', 'c')",
       "DELETE FROM period_notes"},
  };
  for (const Case& c : cases) {
    sql(c.add);
    export_to("copia.json");
    const Json j = Json::parse(read_text(file("copia.json")));
    EXPECT_EQ(j["version"], 2) << c.name;
    EXPECT_TRUE(j["data"].contains("pauses")) << c.name;
    EXPECT_TRUE(j["data"].contains("periodNotes")) << c.name;
    sql(c.remove);
    export_to("copia.json");
    EXPECT_EQ(Json::parse(read_text(file("copia.json")))["version"], 1) << c.name;
  }
}

TEST_F(BackupVersion2Test, Version2CarriesSkippedMarksPausesAndNotesBothWays) {
  populate(false);
  const Json summary = export_to("copia.json");
  EXPECT_EQ(summary.dump().find("paus"), std::string::npos);  // the summary keeps its keys
  const std::string text = read_text(file("copia.json"));
  const Json j = Json::parse(text);
  EXPECT_EQ(text, j.dump(2) + "\n");
  EXPECT_EQ(j["version"], 2);
  std::vector<std::string> keys;
  for (auto& [key, value] : j["data"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"challenges", "checkins", "tasks", "settings", "pauses",
                                            "periodNotes"}));
  // Pauses by start date, notes by challenge and period.
  EXPECT_EQ(j["data"]["pauses"].dump(),
            R"([{"id":"p-read","challengeId":"read","startDate":"2026-11-03",)"
            R"("endDate":"2026-11-05","createdAt":"2026-11-02T10:00:00Z",)"
            R"("updatedAt":"2026-11-03T10:00:00Z"},{"id":"p-all","challengeId":null,)"
            R"("startDate":"2026-11-20","endDate":null,"createdAt":"2026-11-08T10:00:00Z",)"
            R"("updatedAt":"2026-11-08T10:00:00Z"}])");
  EXPECT_EQ(j["data"]["periodNotes"].dump(),
            R"([{"challengeId":"read","periodIndex":0,"note":"Capítulo 3",)"
            R"("updatedAt":"2026-11-01T21:00:00Z"},{"challengeId":"read","periodIndex":4,)"
            R"("note":"Sin marca","updatedAt":"2026-11-05T21:00:00Z"}])");
  EXPECT_EQ(j["data"]["checkins"][1]["status"], "skipped");

  // Replaced by other data and restored: every row comes back, and the file is made again.
  const std::vector<std::string> stored = data_rows();
  write_text(file("otra.json"), sample_backup_v2().dump());
  import_from("otra.json");
  EXPECT_NE(data_rows(), stored);
  EXPECT_EQ(rows("SELECT id FROM pauses ORDER BY id"),
            (std::vector<std::string>{"p-all|", "p-read|"}));
  import_from("copia.json");
  EXPECT_EQ(data_rows(), stored);
  export_to("otra-vez.json");
  EXPECT_EQ(read_text(file("otra-vez.json")), text);
}

TEST_F(BackupVersion2Test, AVersion1FileLeavesNoPauseOrNoteBehind) {
  populate(false);
  write_text(file("v1.json"), sample_backup().dump());
  import_from("v1.json");
  EXPECT_TRUE(rows("SELECT * FROM pauses").empty());
  EXPECT_TRUE(rows("SELECT * FROM period_notes").empty());
  EXPECT_TRUE(rows("SELECT * FROM checkins WHERE status = 'skipped'").empty());
}

TEST_F(BackupVersion2Test, ImportedNotesAreStoredTrimmed) {
  Json j = sample_backup_v2();
  std::string longest;
  for (int i = 0; i < 500; ++i) longest += "é";
  j["data"]["periodNotes"][0]["note"] = "\n  " + longest + " \u3000";
  write_text(file("copia.json"), j.dump());
  import_from("copia.json");
  EXPECT_EQ(rows("SELECT note FROM period_notes WHERE challenge_id = 'c-read'"),
            std::vector<std::string>{longest + "|"});
}

TEST_F(BackupVersion2Test, ARefusedVersion2FileChangesNothing) {
  populate(false);
  const std::vector<std::string> before = data_rows();
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    std::string error;
  };
  const Case cases[] = {
      {"a pause of a challenge not in the file",
       [](Json& j) { j["data"]["pauses"][1]["challengeId"] = "read"; },
       R"({"code":"validation","message":"La pausa 'p-read' hace referencia al reto 'read', que )"
       R"(no existe en la copia.","details":{"field":"pauses.challengeId"}})"},
      {"a skipped mark in version 1", [](Json& j) { j["version"] = 1; },
       R"({"code":"validation","message":"El archivo de copia no contiene JSON válido o no tiene )"
       R"(la estructura esperada.","details":{"cause":"unknown variant `skipped`, expected one )"
       R"(of `done`, `missed` at data.checkins[1].status"}})"},
  };
  for (const Case& c : cases) {
    Json j = sample_backup_v2();
    c.change(j);
    write_text(file("copia.json"), j.dump());
    f.app.clear_events();
    EXPECT_EQ(f.error("import_backup", {{"path", file("copia.json")}}).dump(), c.error) << c.name;
    EXPECT_EQ(f.error("inspect_backup", {{"path", file("copia.json")}}).dump(), c.error) << c.name;
    EXPECT_EQ(data_rows(), before) << c.name;
    EXPECT_TRUE(f.app.events().empty()) << c.name;
  }
}

}  // namespace
}  // namespace brivel
