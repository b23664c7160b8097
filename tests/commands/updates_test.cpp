// check_updates, the automatic check and the check date, through the router where a shell would
// call them; the updater is the real one against a loopback HTTPS server, or a fake where only the
// outcome matters.
#include "commands/updates.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "base/date.hpp"
#include "repo/settings.hpp"
#include "support/captured_output.hpp"
#include "support/fake_app.hpp"
#include "support/update_server.hpp"

namespace brivel::commands {
namespace {

namespace fs = std::filesystem;
using brivel::testing::CapturedOutput;
using brivel::testing::CommandFixture;
using brivel::testing::FakeApp;
using brivel::testing::MinisignKey;
using brivel::testing::RecordedEvent;
using brivel::testing::TempDir;
using brivel::testing::UpdateServer;
using updater::ErrorKind;
using updater::Release;
using updater::UpdaterError;
using updater::UpdaterFactory;

// Payload of the event that a successful write of the check date emits.
const Json kSettingsChanged = Json::parse(R"({"scope":"settings"})");

// Expected results are parsed and compared as JSON values, so the raw strings' spacing and line
// breaks do not matter.
Json result(const char* text) { return Json::parse(text); }

// An updater whose check answers what the test says and counts the calls.
class FakeUpdater final : public updater::Updater {
 public:
  // Each call counts itself, then either throws a network UpdaterError with the set text or
  // returns the set release. The release is empty, meaning up to date, unless a test sets one.
  std::optional<Release> check() override {
    ++checks;
    if (failure) throw UpdaterError(ErrorKind::Network, *failure);
    return release;
  }
  // Reports a start with no known size, then a finish, and records the version so a test can see
  // which release a rid installed.
  void download_and_install(const Release& r, const updater::ProgressFn& progress) override {
    progress(updater::Started{std::nullopt});
    progress(updater::Finished{});
    installed = r.version;
  }

  std::optional<Release> release;
  std::optional<std::string> failure;
  // Atomic because the scheduled check runs on a thread of its own.
  std::atomic<int> checks{0};
  std::string installed;
};

// Newer than the 1.0.1 that results report as current. The last field is an opaque test string.
Release release_1_2_0() {
  return Release{"1.2.0",       "1.0.1", "2026-11-20T10:00:00Z", "Notas", "https://h/brivel",
                 "c2lnbmF0dXJl"};
}

class UpdatesTest : public ::testing::Test {
 protected:
  // The ASSERT fails the test if the app does not take the factory.
  void use_factory(std::function<std::shared_ptr<updater::Updater>()> make) {
    ASSERT_TRUE(f.app.manage(std::make_shared<UpdaterFactory>(UpdaterFactory{std::move(make)})));
  }
  // Every build returns the same shared fake and bumps `builds`, so a test can check both the
  // fake's calls and how often an updater was built.
  void use_fake() {
    use_factory([this] {
      ++builds;
      return fake;
    });
  }
  // Each build makes a real updater from the captured config.
  void use_config(updater::Config config) {
    use_factory([config] { return updater::make_updater(config); });
  }

  // Reads the last-check setting under the database lock; nullopt means no date was stored.
  std::optional<Json> stored_check_date() {
    return f.state->db.with([](SQLite::Database& db) {
      return read_setting_value(db, settings_key::kLastUpdateCheckOn);
    });
  }
  // Today's date in the form the check-date setting stores.
  std::string today() const { return format_date(f.clock.today()); }

  CommandFixture f;
  std::shared_ptr<FakeUpdater> fake = std::make_shared<FakeUpdater>();
  std::atomic<int> builds{0};
};

// ---------------------------------------------------------------------------------------------
// check_updates against the loopback server

class CheckUpdatesServerTest : public UpdatesTest {
 protected:
  // Serves a small script under releases/, and a latest.json manifest that points at it with the
  // given version and a signature made with `key` over that file.
  void offer(const std::string& version) {
    fs::create_directories(server.root() / "releases");
    fs::create_directories(server.root() / "updates");
    brivel::testing::write_file(server.root() / "releases/brivel", "#!/bin/sh\necho new\n");
    brivel::testing::write_file(
        server.root() / "updates/latest.json",
        brivel::testing::manifest_json(
            version, server.url("/releases/brivel"),
            key.sign(server.root() / "releases/brivel", false, "version:" + version)));
  }

  UpdateServer server;
  MinisignKey key;
  TempDir install_dir;
};

// Offering the running version gives "uptodate" with every release field null. It still stores
// today as the check date and emits the settings event.
TEST_F(CheckUpdatesServerTest, UpToDate) {
  offer("1.0.1");
  use_config(brivel::testing::test_config(server, key, install_dir / "brivel"));
  EXPECT_EQ(f.ok("check_updates"),
            result(R"({"status":"uptodate","currentVersion":"1.0.1","version":null,"date":null,
                       "notes":null,"rid":null,"message":null})"));
  EXPECT_EQ(stored_check_date(), Json(today()));
  EXPECT_EQ(f.app.events(), (std::vector<RecordedEvent>{{"data-changed", kSettingsChanged}}));
}

// Offering 1.2.0 gives "available" with the release fields and a numeric rid. The rid names a
// PendingUpdate resource holding that release, and install_registered with it writes the served
// script to the install path.
TEST_F(CheckUpdatesServerTest, ANewerReleaseIsRegisteredAndItsRidInstallsIt) {
  offer("1.2.0");
  use_config(brivel::testing::test_config(server, key, install_dir / "brivel"));
  Json out = f.ok("check_updates");
  ASSERT_TRUE(out["rid"].is_number_unsigned()) << out.dump();
  const auto rid = out["rid"].get<std::uint32_t>();
  EXPECT_EQ(out.dump(), R"({"status":"available","currentVersion":"1.0.1","version":"1.2.0",)"
                        R"("date":"2026-11-20T10:00:00Z","notes":"Notas","rid":)" +
                            std::to_string(rid) + R"(,"message":null})");
  EXPECT_EQ(f.app.events(), (std::vector<RecordedEvent>{{"data-changed", kSettingsChanged}}));

  auto pending = f.app.resources().get<updater::PendingUpdate>(rid);
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->release.version, "1.2.0");
  updater::install_registered(f.app, rid, [](const updater::DownloadEvent&) {});
  EXPECT_EQ(brivel::testing::read_file(install_dir / "brivel"), "#!/bin/sh\necho new\n");

  // A second check registers the release again under another id.
  EXPECT_NE(f.ok("check_updates")["rid"], out["rid"]);
}

// The endpoint is a closed local port, so the request fails.
TEST_F(CheckUpdatesServerTest, NetworkUnreachable) {
  updater::Config config = brivel::testing::test_config(server, key, install_dir / "brivel");
  config.endpoint = "https://127.0.0.1:" + std::to_string(brivel::testing::closed_port()) +
                    "/updates/latest.json";
  use_config(config);
  CapturedOutput output;
  Json out = f.ok("check_updates");
  const std::string log = output.text();
  // The result carries only the short message, yet the date is stored and the settings event is
  // emitted as on success.
  EXPECT_EQ(out, result(R"({"status":"error","currentVersion":"1.0.1","version":null,"date":null,
                            "notes":null,"rid":null,"message":"No se pudo comprobar"})"));
  EXPECT_EQ(stored_check_date(), Json(today()));
  EXPECT_EQ(f.app.events(), (std::vector<RecordedEvent>{{"data-changed", kSettingsChanged}}));
  EXPECT_NE(log.find(" WARN brivel_lib::commands::updates: comprobación de actualizaciones "
                     "fallida message=\"No se pudo comprobar: error sending request to <url> ("),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("https://"), std::string::npos) << log;
}

// ---------------------------------------------------------------------------------------------
// check_updates: failures, the check date

TEST_F(UpdatesTest, EveryFailureIsReportedInTheResultAndLoggedWithoutAddresses) {
  // Each case fails at a different stage. A non-HTTPS endpoint, an empty public key or a null
  // updater fail while preparing, and the fake fails its check with a message that contains an
  // address. The result is the same generic error in every case, and only the logged message tells
  // them apart.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<updater::Updater>()> make;
    const char* logged;
  };
  updater::Config http = updater::build_time_config();
  http.endpoint = "http://updates.example.test/updates/latest.json";
  updater::Config no_key = updater::build_time_config();
  no_key.public_key = "";
  auto failing = std::make_shared<FakeUpdater>();
  failing->failure =
      "the request to https://updates.example.test/updates/latest.json was "
      "answered with http status 503";
  const Case cases[] = {
      {"endpoint not https", [&] { return updater::make_updater(http); },
       "message=\"No se pudo preparar el actualizador: the update endpoint is not an https "
       "address\""},
      {"empty key", [&] { return updater::make_updater(no_key); },
       "message=\"No se pudo preparar el actualizador: invalid minisign public key: the key is "
       "empty\""},
      {"no updater", [] { return std::shared_ptr<updater::Updater>(); },
       "message=\"No se pudo preparar el actualizador: no updater was built\""},
      {"failed check", [&] { return failing; },
       "message=\"No se pudo comprobar: the request to <url> was answered with http status "
       "503\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case, so events and stored settings do not carry over between
    // cases.
    CommandFixture fixture;
    fixture.app.manage(std::make_shared<UpdaterFactory>(UpdaterFactory{c.make}));
    CapturedOutput output;
    Json out = fixture.ok("check_updates");
    const std::string log = output.text();
    EXPECT_EQ(out, result(R"({"status":"error","currentVersion":"1.0.1","version":null,
                              "date":null,"notes":null,"rid":null,
                              "message":"No se pudo comprobar"})"));
    EXPECT_NE(log.find("WARN brivel_lib::commands::updates: comprobación de actualizaciones "
                       "fallida " +
                       std::string(c.logged) + "\n"),
              std::string::npos)
        << log;
    // A failed check still records the date, so each case emits one settings event.
    EXPECT_EQ(fixture.app.events(),
              (std::vector<RecordedEvent>{{"data-changed", kSettingsChanged}}));
  }
}

// A throw inside db.with poisons the lock. The check still runs once and reports "uptodate", but
// the date write is skipped with a warning and no settings event is emitted.
TEST_F(UpdatesTest, ThePoisonedLockSkipsTheDateButNotTheCheck) {
  use_fake();
  EXPECT_THROW(f.state->db.with([](SQLite::Database&) -> int { throw std::logic_error("bug"); }),
               std::logic_error);
  CapturedOutput output;
  Json out = f.ok("check_updates");
  const std::string log = output.text();
  EXPECT_EQ(out["status"], "uptodate");
  EXPECT_EQ(fake->checks, 1);
  EXPECT_NE(log.find("WARN brivel_lib::commands::updates: no se pudo registrar la fecha de la "
                     "última comprobación\n"),
            std::string::npos)
      << log;
  EXPECT_TRUE(f.app.events().empty());
}

// Dropping the settings table makes the date write fail. The SQLite error is logged, the check
// result is unchanged and nothing is emitted.
TEST_F(UpdatesTest, AFailedDateWriteIsLoggedAndEmitsNothing) {
  use_fake();
  f.state->db.with([](SQLite::Database& db) { db.exec("DROP TABLE settings"); });
  CapturedOutput output;
  Json out = f.ok("check_updates");
  const std::string log = output.text();
  EXPECT_EQ(out["status"], "uptodate");
  EXPECT_NE(log.find("WARN brivel_lib::commands::updates: no se pudo registrar la fecha de la "
                     "última comprobación error=\"no such table: settings"),
            std::string::npos)
      << log;
  EXPECT_TRUE(f.app.events().empty());
}

// A bare FakeApp and clock, with no fixture state behind them. The command still returns
// "available" but records no date and emits no event.
TEST_F(UpdatesTest, WithoutApplicationStateNoDateIsRecorded) {
  FakeApp app;
  FixedClock clock;
  app.manage(std::make_shared<UpdaterFactory>(UpdaterFactory{[this] { return fake; }}));
  fake->release = release_1_2_0();
  CallOutcome out =
      call_command(*find_command("check_updates"), CommandContext{app, clock}, Json::object());
  ASSERT_EQ(out.kind, CallOutcome::Kind::Ok);
  EXPECT_EQ(out.value["status"], "available");
  EXPECT_TRUE(app.events().empty());
}

// The command is registered for the async runtime, and unexpected keys in its arguments are
// ignored.
TEST_F(UpdatesTest, CheckUpdatesRunsOnTheAsyncRuntimeAndTakesNoArguments) {
  const Command* command = find_command("check_updates");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->runs_on, RunsOn::Async);
  use_fake();
  EXPECT_EQ(f.ok("check_updates", Json::parse(R"({"ignored": 1})"))["status"], "uptodate");
}

// ---------------------------------------------------------------------------------------------
// The automatic check

TEST_F(UpdatesTest, TheAutomaticCheckRunsOnlyWhenAllowedAndWithTheWindow) {
  // How the auto-check setting is stored: no row, true, false, or a row whose value is not valid
  // JSON.
  enum class Stored { Unset, On, Off, Unreadable };
  struct Case {
    const char* name;
    Stored setting;
    bool window;
    bool poisoned;
    bool checks;
  };
  // The check runs when the setting is missing, on or unreadable, and only when there is a window.
  // Off, no window or a poisoned lock each mean no check, no events and no stored date.
  const Case cases[] = {
      {"default with window", Stored::Unset, true, false, true},
      {"on with window", Stored::On, true, false, true},
      {"unreadable settings count as on", Stored::Unreadable, true, false, true},
      {"off", Stored::Off, true, false, false},
      {"no window", Stored::On, false, false, false},
      {"poisoned lock", Stored::On, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandFixture fixture;
    auto counted = std::make_shared<FakeUpdater>();
    fixture.app.manage(
        std::make_shared<UpdaterFactory>(UpdaterFactory{[counted] { return counted; }}));
    fixture.app.window = c.window;
    fixture.state->db.with([&](SQLite::Database& db) {
      if (c.setting == Stored::On || c.setting == Stored::Off) {
        write_setting(db, settings_key::kUpdatesAutoCheck, c.setting == Stored::On,
                      "2026-11-09T08:00:00Z");
      } else if (c.setting == Stored::Unreadable) {
        // A raw row with an unparsable value, so reading the setting fails.
        db.exec("INSERT INTO settings VALUES ('updates_auto_check', '{', '2026-11-09T08:00:00Z')");
      }
    });
    // Poisoned after the setting is written, so only the automatic check meets the poisoned lock.
    if (c.poisoned) {
      EXPECT_THROW(
          fixture.state->db.with([](SQLite::Database&) -> int { throw std::logic_error("bug"); }),
          std::logic_error);
    }

    run_automatic_check(fixture.app, fixture.clock);

    EXPECT_EQ(counted->checks, c.checks ? 1 : 0);
    if (c.checks) {
      // The settings event from the date write comes before the "update-check" event that carries
      // the result.
      EXPECT_EQ(fixture.app.events(),
                (std::vector<RecordedEvent>{
                    {"data-changed", kSettingsChanged},
                    {"update-check",
                     result(R"({"status":"uptodate","currentVersion":"1.0.1","version":null,
                                "date":null,"notes":null,"rid":null,"message":null})")}}));
    } else {
      EXPECT_TRUE(fixture.app.events().empty());
    }
    if (!c.poisoned) {
      auto stored = fixture.state->db.with([](SQLite::Database& db) {
        return read_setting_value(db, settings_key::kLastUpdateCheckOn);
      });
      // The date is stored only when the check ran.
      EXPECT_EQ(stored,
                c.checks ? std::optional<Json>(format_date(fixture.clock.today())) : std::nullopt);
    }
  }
}

// The automatic check emits the found release with its rid. Installing by that rid reaches the
// fake's download_and_install, which records 1.2.0.
TEST_F(UpdatesTest, TheAutomaticCheckEmitsAFoundReleaseWithItsRid) {
  use_fake();
  f.app.window = true;
  fake->release = release_1_2_0();
  run_automatic_check(f.app, f.clock);
  auto events = f.app.events();
  ASSERT_EQ(events.size(), 2u);
  const Json& payload = events[1].payload;
  EXPECT_EQ(events[1].name, "update-check");
  ASSERT_TRUE(payload["rid"].is_number_unsigned());
  EXPECT_EQ(payload.dump(), R"({"status":"available","currentVersion":"1.0.1","version":"1.2.0",)"
                            R"("date":"2026-11-20T10:00:00Z","notes":"Notas","rid":)" +
                                payload["rid"].dump() + R"(,"message":null})");
  updater::install_registered(f.app, payload["rid"].get<std::uint32_t>(),
                              [](const updater::DownloadEvent&) {});
  EXPECT_EQ(fake->installed, "1.2.0");
}

// The failing fake's message contains an address. The event carries only the generic message,
// while the log keeps the detail with the address as "<url>".
TEST_F(UpdatesTest, TheAutomaticCheckLogsItsFailureWithoutTheAddress) {
  use_fake();
  f.app.window = true;
  fake->failure = "error sending request to https://updates.example.test/u (timed out)";
  CapturedOutput output;
  run_automatic_check(f.app, f.clock);
  const std::string log = output.text();
  auto events = f.app.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1],
            (RecordedEvent{"update-check", result(R"({"status":"error","currentVersion":"1.0.1",
                                                 "version":null,"date":null,"notes":null,
                                                 "rid":null,"message":"No se pudo comprobar"})")}));
  EXPECT_NE(log.find("WARN brivel_lib::commands::updates: comprobación automática de "
                     "actualizaciones fallida message=\"No se pudo comprobar: error sending "
                     "request to <url> (timed out)\"\n"),
            std::string::npos)
      << log;
}

// With events refused, each outcome logs its own warning saying what could not be emitted,
// followed by the refusal error. The check still ran exactly once.
TEST_F(UpdatesTest, ARefusedEmissionIsLoggedByOutcome) {
  struct Case {
    const char* name;
    std::optional<Release> release;
    std::optional<std::string> failure;
    const char* logged;
  };
  const Case cases[] = {
      {"available", release_1_2_0(), std::nullopt, "no se pudo emitir el aviso de actualización"},
      {"uptodate", std::nullopt, std::nullopt, "no se pudo emitir el estado de actualización"},
      {"error", std::nullopt, "offline", "no se pudo emitir el error de actualización"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandFixture fixture;
    auto answering = std::make_shared<FakeUpdater>();
    answering->release = c.release;
    answering->failure = c.failure;
    fixture.app.manage(
        std::make_shared<UpdaterFactory>(UpdaterFactory{[answering] { return answering; }}));
    fixture.app.window = true;
    fixture.app.refuse_events = true;
    CapturedOutput output;
    run_automatic_check(fixture.app, fixture.clock);
    const std::string log = output.text();
    EXPECT_NE(log.find("WARN brivel_lib::commands::updates: " + std::string(c.logged) +
                       " error=\"window closed\"\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(answering->checks, 1);
  }
}

TEST_F(UpdatesTest, TheScheduledCheckRunsWhenItsTimerFires) {
  use_fake();
  f.app.window = true;
  Timer timer;
  // A 1 ms delay makes the timer fire almost at once.
  schedule_automatic_check(f.app, f.clock, timer, std::chrono::milliseconds(1));
  // The check runs on a thread of its own; wait until its event arrived, which is its last act.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 5 ms with a 60-second cap, so a stuck check fails the assertion below instead of
  // hanging the test.
  while (f.app.events().size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto events = f.app.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "update-check");
  EXPECT_EQ(events[1].payload["status"], "uptodate");
  // The factory was called exactly once, for the scheduled check.
  EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace brivel::commands
