// The updater against a loopback HTTPS server, with releases signed by minisign at test time.
#include "platform/updater/updater.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/updater/executable.hpp"
#include "platform/updater/manifest.hpp"
#include "platform/updater/minisign.hpp"
#include "support/fake_app.hpp"
#include "support/update_server.hpp"

namespace brivel::updater {
namespace {

namespace fs = std::filesystem;
using brivel::testing::closed_port;
using brivel::testing::manifest_json;
using brivel::testing::MinisignKey;
using brivel::testing::ProcessResult;
using brivel::testing::read_file;
using brivel::testing::TempDir;
using brivel::testing::test_config;
using brivel::testing::UpdateServer;
using brivel::testing::write_file;

// Casts through unsigned char, because tolower on a negative char is undefined.
std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Runs `body` in a forked child with its standard output and error in a pipe; the child ends
// with 127 if `body` returns.
ProcessResult run_in_child(const std::function<void()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  // Flushes stdio buffers before forking, so text buffered in the parent is not written twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // A body that execs never returns; one that returns ends the child with 127.
    body();
    std::fflush(nullptr);
    // _exit skips atexit handlers and static destructors, so the child does not run the test
    // framework's teardown.
    _exit(127);
  }
  // The parent closes its write end so the read loop sees end-of-file once the child and anything
  // it exec'd close theirs.
  close(pipe_fds[1]);
  ProcessResult result;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    result.out.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal reports -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Tests compare directory listings to prove that an install leaves no temporary file behind.
std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The message of the UpdaterError `work` throws, after checking its kind.
std::string failure_of(ErrorKind kind, const std::function<void()>& work) {
  try {
    work();
  } catch (const UpdaterError& e) {
    EXPECT_EQ(e.kind(), kind) << e.what();
    return e.what();
  }
  // When nothing throws, returning an empty message also makes the callers' find checks fail.
  // Exceptions of other types propagate.
  ADD_FAILURE() << "no UpdaterError was thrown";
  return "";
}

// ---------------------------------------------------------------------------------------------
// Signatures

class MinisignTest : public ::testing::Test {
 protected:
  // The signature is made over this file, but verify is given bytes, so cases can present tampered
  // contents without touching the file.
  void SetUp() override { write_file(file_path(), "the release\n"); }
  fs::path file_path() const { return dir / "release"; }
  std::vector<std::uint8_t> bytes(const std::string& text) const {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }

  TempDir dir;
  MinisignKey key;
};

// A non-legacy signature is prehashed, while a legacy one signs the bytes themselves; both must
// verify. The key id and trusted comment survive parsing unchanged.
TEST_F(MinisignTest, AcceptsSignaturesOfTheFileAndOfItsHash) {
  const PublicKey public_key = parse_public_key(key.public_key_base64());
  for (bool legacy : {false, true}) {
    Signature s = parse_signature(key.sign(file_path(), legacy, "timestamp:1 file:release"));
    EXPECT_EQ(s.prehashed, !legacy);
    EXPECT_EQ(s.key_id, public_key.key_id);
    EXPECT_EQ(s.trusted_comment, "timestamp:1 file:release");
    EXPECT_NO_THROW(verify(public_key, s, bytes("the release\n"))) << "legacy " << legacy;
  }
}

// Each case breaks one link: the file bytes, the key id, the key bytes behind a matching id, or
// the trusted comment. Every failure is a Signature error whose message mentions signatures in
// some letter case.
TEST_F(MinisignTest, RejectsWhatTheKeyDidNotSign) {
  const PublicKey public_key = parse_public_key(key.public_key_base64());
  MinisignKey other;
  const std::string signed_text = "the release\n";

  // The same key id with other key bytes: only the signature itself can tell.
  PublicKey impostor = parse_public_key(other.public_key_base64());
  impostor.key_id = public_key.key_id;

  // A trusted comment changed after signing: only the global signature can tell.
  std::string forged = key.signature_file(file_path(), false, "timestamp:1");
  forged.replace(forged.find("timestamp:1"), 11, "timestamp:2");

  struct Case {
    const char* name;
    PublicKey key;
    std::string signature;
    std::string file;
    const char* expected;
  };
  const Case cases[] = {
      {"tampered file", public_key, key.sign(file_path()), "the release!\n",
       "the file does not match its signature"},
      {"tampered legacy file", public_key, key.sign(file_path(), true), "",
       "the file does not match its signature"},
      {"another key", public_key, other.sign(file_path()), signed_text, "key id"},
      {"same key id, other key", impostor, key.sign(file_path()), signed_text,
       "the file does not match its signature"},
      {"forged trusted comment", public_key, brivel::testing::base64(forged), signed_text,
       "the trusted comment does not match its global signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = failure_of(
        ErrorKind::Signature, [&] { verify(c.key, parse_signature(c.signature), bytes(c.file)); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_NE(lower(message).find("signature"), std::string::npos) << message;
  }
}

TEST_F(MinisignTest, RefusesMalformedSignatureFiles) {
  using brivel::testing::base64;
  // A signature line is the two-letter algorithm tag followed by an 8-byte key id and a 64-byte
  // signature, encoded in base64. The global signature line is 64 bytes.
  const std::string sig_line = base64(std::string("ED") + std::string(8 + 64, 'x'));
  const std::string global = base64(std::string(64, 'g'));
  struct Case {
    const char* name;
    std::string signature;
    const char* expected;
  };
  // The line-structure cases all report "four lines". The algorithm tag and the byte lengths are
  // checked only once the lines are in place.
  const Case cases[] = {
      {"not Base64", "%%%", "not Base64"},
      {"empty", "", "four lines"},
      {"three lines", base64("untrusted comment: a\n" + sig_line + "\ntrusted comment: b\n"),
       "four lines"},
      {"no untrusted comment",
       base64("comment: a\n" + sig_line + "\ntrusted comment: b\n" + global + "\n"), "four lines"},
      {"no trusted comment",
       base64("untrusted comment: a\n" + sig_line + "\ncomment: b\n" + global + "\n"),
       "four lines"},
      {"unknown algorithm",
       base64("untrusted comment: a\n" + base64("Ex" + std::string(72, 'x')) +
              "\ntrusted comment: b\n" + global + "\n"),
       "unsupported signature algorithm"},
      {"short signature line",
       base64("untrusted comment: a\n" + base64("ED" + std::string(70, 'x')) +
              "\ntrusted comment: b\n" + global + "\n"),
       "signature line is malformed"},
      {"short global signature",
       base64("untrusted comment: a\n" + sig_line + "\ntrusted comment: b\n" +
              base64(std::string(63, 'g')) + "\n"),
       "global signature line is malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = failure_of(ErrorKind::Signature, [&] { parse_signature(c.signature); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_NE(message.find("signature"), std::string::npos) << message;
  }
}

TEST(MinisignKeyTest, RefusesWhatIsNotAMinisignPublicKeyFile) {
  using brivel::testing::base64;
  const std::string key_line = base64("Ed" + std::string(8 + 32, 'k'));
  struct Case {
    const char* name;
    std::string key;
    const char* expected;
  };
  const Case cases[] = {
      {"empty", "", "the key is empty"},
      {"blank", "  \n", "the key is empty"},
      {"not Base64", "not base64!", "not Base64"},
      {"the bare key line", key_line, "expected an untrusted comment line"},
      {"one line", base64("untrusted comment: minisign public key\n"),
       "expected an untrusted comment line"},
      {"short key", base64("untrusted comment: k\n" + base64("Ed" + std::string(39, 'k')) + "\n"),
       "the key line is malformed"},
      {"other algorithm",
       base64("untrusted comment: k\n" + base64("ED" + std::string(40, 'k')) + "\n"),
       "unsupported key algorithm"},
  };
  // Key errors are Config errors, and their messages name the public key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = failure_of(ErrorKind::Config, [&] { parse_public_key(c.key); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_NE(message.find("public key"), std::string::npos) << message;
  }
  // CRLF line endings are accepted, and the key bytes come through as written.
  PublicKey parsed = parse_public_key(base64("untrusted comment: k\r\n" + key_line + "\r\n"));
  EXPECT_EQ(parsed.key[0], 'k');
}

// ---------------------------------------------------------------------------------------------
// Configuration

TEST(UpdaterConfigTest, TheBuildTimeConfigurationMakesAnUpdater) {
  // Checks the configuration the build embeds, not a test one. Of the key, only its length is
  // checked.
  Config config = build_time_config();
  EXPECT_TRUE(config.endpoint.starts_with("https://")) << config.endpoint;
  EXPECT_TRUE(config.endpoint.ends_with("/updates/latest.json")) << config.endpoint;
  EXPECT_EQ(config.public_key.size(), 152u);
  EXPECT_EQ(config.current_version, "1.0.1");
  EXPECT_EQ(config.platform, "linux-x86_64");
  EXPECT_FALSE(config.ca_file) << "the build trusts the system's certificate store";
  EXPECT_TRUE(config.executable.empty()) << "the build replaces the running program";
  EXPECT_NE(make_updater(config), nullptr);
}

TEST(UpdaterConfigTest, RefusesAnEndpointThatIsNotHttpsAndAnInvalidKey) {
  struct Case {
    const char* name;
    std::function<void(Config&)> change;
    const char* expected;
  };
  const Case cases[] = {
      {"http endpoint", [](Config& c) { c.endpoint = "http://h/updates/latest.json"; },
       "the update endpoint is not an https address"},
      {"no endpoint", [](Config& c) { c.endpoint = ""; },
       "the update endpoint is not an https address"},
      {"scheme only", [](Config& c) { c.endpoint = "https://"; },
       "the update endpoint is not an https address"},
      {"upper-case scheme", [](Config& c) { c.endpoint = "HTTPS://h/updates/latest.json"; },
       "the update endpoint is not an https address"},
      {"empty key", [](Config& c) { c.public_key = ""; },
       "invalid minisign public key: the key is empty"},
      {"invalid key", [](Config& c) { c.public_key = "bm90IGEga2V5Cg=="; },
       "invalid minisign public key"},
      {"current version", [](Config& c) { c.current_version = "1.0"; },
       "the current version \"1.0\" is not a semantic version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config config = build_time_config();
    c.change(config);
    std::string message = failure_of(ErrorKind::Config, [&] { make_updater(config); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

// ---------------------------------------------------------------------------------------------
// Manifest

TEST(ManifestTest, ReadsTheEntryOfThePlatform) {
  Manifest m = parse_manifest(R"({"version": "1.2.0", "notes": "Mejoras", "pub_date":
      "2026-11-20T10:00:00Z", "platforms": {"linux-x86_64": {"url": "https://h/b", "signature":
      "c2ln"}, "darwin-x86_64": {"url": "https://h/m", "signature": "bQ=="}}})",
                              "linux-x86_64");
  EXPECT_EQ(m.version, "1.2.0");
  EXPECT_EQ(m.notes, "Mejoras");
  EXPECT_EQ(m.pub_date, "2026-11-20T10:00:00Z");
  EXPECT_EQ(m.url, "https://h/b");
  EXPECT_EQ(m.signature, "c2ln");

  Manifest bare = parse_manifest(
      R"({"version": "2.0.0", "notes": null, "platforms": {"p": {"url": "https://h/b",
      "signature": "c2ln"}}})",
      "p");
  EXPECT_EQ(bare.notes, std::nullopt);
  EXPECT_EQ(bare.pub_date, std::nullopt);
}

TEST(ManifestTest, RefusesAnInvalidManifest) {
  const std::string entry = R"("p": {"url": "https://h/b", "signature": "c2ln"})";
  struct Case {
    std::string text;
    const char* expected;
  };
  // Checked in order: JSON text, object, version (present, a string, semantic), optional fields,
  // platforms, the platform's entry, its https url and its non-empty signature. Every message
  // starts with the common prefix.
  const Case cases[] = {
      {"", "the text is not JSON"},
      {"<html>", "the text is not JSON"},
      {"[]", "not a JSON object"},
      {R"({"platforms": {)" + entry + "}}", "the manifest has no \"version\""},
      {R"({"version": 1, "platforms": {)" + entry + "}}", "\"version\" of the manifest is not"},
      {R"({"version": "1.2", "platforms": {)" + entry + "}}", "\"1.2\" is not a semantic version"},
      {R"({"version": "1.2.0", "notes": 3, "platforms": {)" + entry + "}}",
       "\"notes\" is not a string"},
      {R"({"version": "1.2.0", "pub_date": "yesterday", "platforms": {)" + entry + "}}",
       "pub_date \"yesterday\" is not an RFC 3339 date-time"},
      {R"({"version": "1.2.0"})", "the manifest has no \"platforms\""},
      {R"({"version": "1.2.0", "platforms": []})", "\"platforms\" is not an object"},
      {R"({"version": "1.2.0", "platforms": {"q": {}}})", "no release for platform p"},
      {R"({"version": "1.2.0", "platforms": {"p": "x"}})", "the entry of p is not an object"},
      {R"({"version": "1.2.0", "platforms": {"p": {"signature": "c2ln"}}})",
       "the entry of p has no \"url\""},
      {R"({"version": "1.2.0", "platforms": {"p": {"url": "http://h/b", "signature": "c2ln"}}})",
       "the download address is not https"},
      {R"({"version": "1.2.0", "platforms": {"p": {"url": "https://h/b"}}})",
       "the entry of p has no \"signature\""},
      {R"({"version": "1.2.0", "platforms": {"p": {"url": "https://h/b", "signature": ""}}})",
       "the entry of p has an empty signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string message = failure_of(ErrorKind::Manifest, [&] { parse_manifest(c.text, "p"); });
    EXPECT_TRUE(message.starts_with("invalid release manifest: ")) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

// ---------------------------------------------------------------------------------------------
// Check, download and install against the loopback server

// The program a release replaces: a script that says its version and arguments.
std::string program(const std::string& version) {
  return "#!/bin/sh\necho \"" + version + " $*\"\n";
}

class UpdaterTest : public ::testing::Test {
 protected:
  // The installed program starts as version 1.0.1, matching the current version in the test
  // configuration, with 0755 permissions that the install must preserve.
  void SetUp() override {
    write_file(target(), program("1.0.1"));
    fs::permissions(target(), fs::perms(0755));
  }

  fs::path target() const { return install_dir / "brivel"; }
  Config config() const { return test_config(server, key, target()); }

  fs::path served_file() const { return server.root() / "releases/brivel"; }

  // Serves `contents` as the download.
  void serve(const std::string& contents) {
    fs::create_directories(server.root() / "releases");
    write_file(served_file(), contents);
  }

  // Serves the manifest offering `version` with `signature`, downloaded from `download_path`.
  void offer(const std::string& version, const std::string& signature,
             const std::string& download_path = "/releases/brivel") {
    fs::create_directories(server.root() / "updates");
    write_file(server.root() / "updates/latest.json",
               manifest_json(version, server.url(download_path), signature));
  }

  // Serves `contents` and offers it as `version`, signed with the key and that version in the
  // trusted comment, as a release is; returns the signature.
  std::string publish(const std::string& version, const std::string& contents,
                      bool legacy = false) {
    serve(contents);
    std::string signature = key.sign(served_file(), legacy, "version:" + version);
    offer(version, signature);
    return signature;
  }

  UpdateServer server;
  MinisignKey key;
  TempDir install_dir;
};

// Records progress and checks its shape: one Started first, one Finished last.
struct ProgressLog {
  std::vector<DownloadEvent> events;
  ProgressFn callback() {
    return [this](const DownloadEvent& e) { events.push_back(e); };
  }
  std::optional<std::uint64_t> content_length() const {
    // std::get throws if the first event is not Started, so call this only after expect_complete.
    return std::get<Started>(events.front()).content_length;
  }
  std::uint64_t downloaded() const {
    std::uint64_t sum = 0;
    for (const auto& e : events) {
      // Sums the chunk lengths of Progress events; Started and Finished carry no bytes.
      if (auto p = std::get_if<Progress>(&e)) sum += p->chunk_length;
    }
    return sum;
  }
  void expect_complete() const {
    ASSERT_GE(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Started>(events.front()));
    EXPECT_TRUE(std::holds_alternative<Finished>(events.back()));
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_TRUE(std::holds_alternative<Progress>(events[i])) << "event " << i;
    }
  }
};

TEST_F(UpdaterTest, ReportsNoReleaseWhenTheOfferedVersionIsNotNewer) {
  // Semantic-version order: an equal version is not newer, and neither is a prerelease of the
  // current version. Build metadata is ignored, so 1.0.1+rebuild.2 equals 1.0.1.
  for (const char* version : {"1.0.1", "1.0.0", "0.9.12", "1.0.1-rc.1", "1.0.1+rebuild.2"}) {
    SCOPED_TRACE(version);
    publish(version, program(version));
    EXPECT_EQ(make_updater(config())->check(), std::nullopt);
  }
}

TEST_F(UpdaterTest, FindsANewerRelease) {
  // A prerelease of a later patch, 1.0.2-beta.1, ranks above 1.0.1.
  for (const char* version : {"1.2.0", "1.0.2-beta.1", "2.0.0"}) {
    SCOPED_TRACE(version);
    const std::string signature = publish(version, program(version));
    std::optional<Release> release = make_updater(config())->check();
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, version);
    EXPECT_EQ(release->current_version, "1.0.1");
    EXPECT_EQ(release->date, "2026-11-20T10:00:00Z");
    EXPECT_EQ(release->notes, "Notas");
    EXPECT_EQ(release->url, server.url("/releases/brivel"));
    EXPECT_EQ(release->signature, signature);
  }
}

// check does not verify the signature; it passes the text through, and the download checks it.
TEST_F(UpdaterTest, AReleaseWithoutDateOrNotesHasNone) {
  fs::create_directories(server.root() / "updates");
  write_file(server.root() / "updates/latest.json",
             manifest_json("1.3.0", server.url("/releases/brivel"), "c2ln", nullptr, nullptr));
  std::optional<Release> release = make_updater(config())->check();
  ASSERT_TRUE(release);
  EXPECT_EQ(release->date, std::nullopt);
  EXPECT_EQ(release->notes, std::nullopt);
  EXPECT_EQ(release->signature, "c2ln");
}

TEST_F(UpdaterTest, AnInvalidManifestFailsTheCheck) {
  fs::create_directories(server.root() / "updates");
  write_file(server.root() / "updates/latest.json", "{\"version\": \"1.2.0\"}");
  std::string message = failure_of(ErrorKind::Manifest, [&] { make_updater(config())->check(); });
  EXPECT_EQ(message, "invalid release manifest: the manifest has no \"platforms\"");
}

// The three failures are a 404 for the manifest, a closed port and a certificate without the test
// CA. Each is a Network error whose message holds the endpoint followed by a space.
TEST_F(UpdaterTest, StatusAndTransportFailuresAreNetworkErrorsNamingTheAddress) {
  struct Case {
    const char* name;
    std::function<void(Config&)> change;
    const char* expected;
  };
  const std::string unreachable =
      "https://127.0.0.1:" + std::to_string(closed_port()) + "/updates/latest.json";
  const Case cases[] = {
      {"no manifest on the server", [](Config&) {}, "was answered with http status 404"},
      {"nothing listening", [&](Config& c) { c.endpoint = unreachable; },
       "error sending request to "},
      {"certificate not trusted", [](Config& c) { c.ca_file = std::nullopt; },
       "error sending request to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config changed = config();
    c.change(changed);
    std::string message = failure_of(ErrorKind::Network, [&] { make_updater(changed)->check(); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_NE(message.find(changed.endpoint + " "), std::string::npos)
        << "the address is followed by a space, so redaction stops there: " << message;
  }
}

TEST_F(UpdaterTest, DownloadsVerifiesInstallsAndRestartsIntoTheRelease) {
  // The first iteration replaces the target, so each iteration rewrites it as 1.0.1. Both offered
  // versions are newer than the configured current version.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "prehashed signature");
    write_file(target(), program("1.0.1"));
    const std::string version = legacy ? "3.0.0" : "2.0.0";
    const std::string release_program = program(version);
    publish(version, release_program, legacy);
    auto updater = make_updater(config());
    std::optional<Release> release = updater->check();
    ASSERT_TRUE(release);

    ProgressLog progress;
    updater->download_and_install(*release, progress.callback());

    progress.expect_complete();
    EXPECT_EQ(progress.content_length(), release_program.size());
    EXPECT_EQ(progress.downloaded(), release_program.size());
    EXPECT_EQ(read_file(target()), release_program);
    // The replaced file keeps 0755, and the directory holds only the program, so no temporary file
    // is left.
    EXPECT_EQ(fs::status(target()).permissions(), fs::perms(0755));
    EXPECT_EQ(names_in(install_dir.path()), std::set<std::string>{"brivel"});

    // The restart starts the program file again, which now holds the release.
    ProcessResult restarted = run_in_child([&] {
      exec_program(target(), {"brivel", "--data-dir", "d"});
    });
    EXPECT_EQ(restarted.exit_code, 0);
    EXPECT_EQ(restarted.out, version + " --data-dir d\n");
  }
}

TEST_F(UpdaterTest, StartedHasNoLengthWhenTheServerAnnouncesNone) {
  // The padding makes the download larger than a trivial script while keeping it runnable.
  const std::string release_program = program("2.0.0") + std::string(100000, '#') + "\n";
  serve(release_program);
  // Under the "/nolength" prefix the server sends no Content-Length, so Started carries nullopt
  // while the chunks still add up to the whole file.
  offer("2.0.0", key.sign(served_file(), false, "version:2.0.0"), "/nolength/releases/brivel");
  auto updater = make_updater(config());
  std::optional<Release> release = updater->check();
  ASSERT_TRUE(release);
  ProgressLog progress;
  updater->download_and_install(*release, progress.callback());
  progress.expect_complete();
  EXPECT_EQ(progress.content_length(), std::nullopt);
  EXPECT_EQ(progress.downloaded(), release_program.size());
  EXPECT_EQ(read_file(target()), release_program);
}

TEST_F(UpdaterTest, RejectedDownloadsInstallNothing) {
  MinisignKey other;
  struct Case {
    const char* name;
    std::function<void()> prepare;
    ErrorKind kind;
    const char* expected;
    // Tells whether any progress event is expected. Signature checks on the file happen after
    // downloading, while an unreadable signature or a 404 fails before the first event.
    bool downloads;
  };
  const Case cases[] = {
      {"a tampered file",
       [&] {
         publish("2.0.0", program("2.0.0"));
         // Overwrites the signed file, so the signature no longer matches the bytes served.
         serve(program("6.6.6"));
       },
       ErrorKind::Signature, "signature verification failed: the file does not match", true},
      {"signed with another key",
       [&] {
         serve(program("2.0.0"));
         offer("2.0.0", other.sign(served_file(), false, "version:2.0.0"));
       },
       ErrorKind::Signature, "signature made with key id", true},
      {"an unreadable signature",
       [&] {
         serve(program("2.0.0"));
         offer("2.0.0", brivel::testing::base64("garbage"));
       },
       ErrorKind::Signature, "invalid signature: expected the four lines", false},
      {"a missing download",
       [&] {
         serve(program("2.0.0"));
         offer("2.0.0", key.sign(served_file()), "/releases/missing");
       },
       ErrorKind::Network, "was answered with http status 404", false},
      // An older signed release offered as a newer one: a rollback.
      {"signed as another version",
       [&] {
         serve(program("1.0.0"));
         offer("2.0.0", key.sign(served_file(), false, "version:1.0.0"));
       },
       ErrorKind::Signature,
       "signature verification failed: the signed version 1.0.0 is not the offered version 2.0.0",
       true},
      {"no signed version",
       [&] {
         serve(program("2.0.0"));
         offer("2.0.0", key.sign(served_file(), false, "timestamp:1763629200 file:brivel"));
       },
       ErrorKind::Signature,
       "signature verification failed: the trusted comment names no signed version", true},
      {"the version inside another token",
       [&] {
         serve(program("2.0.0"));
         offer("2.0.0", key.sign(served_file(), false, "release-version:2.0.0 tag:version:2.0.0"));
       },
       ErrorKind::Signature, "names no signed version", true},
      {"a longer version",
       [&] {
         serve(program("2.0.0"));
         offer("2.0.0", key.sign(served_file(), false, "version:2.0.0.1"));
       },
       ErrorKind::Signature, "the signed version 2.0.0.1 is not the offered version 2.0.0", true},
      {"two signed versions",
       [&] {
         serve(program("2.0.0"));
         offer("2.0.0", key.sign(served_file(), false, "version:2.0.0 version:1.0.0"));
       },
       ErrorKind::Signature, "the trusted comment names more than one signed version", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    auto updater = make_updater(config());
    std::optional<Release> release = updater->check();
    ASSERT_TRUE(release);
    ProgressLog progress;
    std::string message =
        failure_of(c.kind, [&] { updater->download_and_install(*release, progress.callback()); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    // The front end tells a signature failure by this word.
    if (c.kind == ErrorKind::Signature) {
      EXPECT_NE(lower(message).find("signature"), std::string::npos) << message;
    }
    // A refused download leaves the old program and no stray file in the install directory.
    EXPECT_EQ(read_file(target()), program("1.0.1"));
    EXPECT_EQ(names_in(install_dir.path()), std::set<std::string>{"brivel"});
    EXPECT_EQ(!progress.events.empty(), c.downloads);
  }
}

TEST_F(UpdaterTest, AnUnwritablePlaceFailsTheInstallAndLeavesNoTemporaryFile) {
  publish("2.0.0", program("2.0.0"));
  TempDir places;
  write_file(places / "a-file", "not a directory");
  fs::create_directories(places / "occupied" / "brivel");
  write_file(places / "occupied" / "brivel" / "inside", "x");
  struct Case {
    const char* name;
    fs::path target;
    const char* expected;
  };
  // A parent that is a regular file, a missing parent, and a target that is a non-empty directory,
  // which the new file cannot replace. check succeeds in each case, so only the install fails.
  const Case cases[] = {
      {"directory is a file", places / "a-file" / "brivel", "install failed: cannot write to "},
      {"no such directory", places / "missing" / "brivel", "install failed: cannot write to "},
      {"target is a directory", places / "occupied" / "brivel", "install failed: cannot replace "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config changed = config();
    changed.executable = c.target;
    auto updater = make_updater(changed);
    std::optional<Release> release = updater->check();
    ASSERT_TRUE(release);
    std::string message = failure_of(
        ErrorKind::Install, [&] { updater->download_and_install(*release, [](const auto&) {}); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
  // Only the original entries remain, so no failed attempt left a temporary file.
  EXPECT_EQ(names_in(places.path()), (std::set<std::string>{"a-file", "occupied"}));
  EXPECT_EQ(names_in(places / "occupied"), std::set<std::string>{"brivel"});
}

// Permission and read-only refusals become NotWritable with a Spanish explanation for the user.
// Other errors stay Install errors carrying the operation, the path and the system's error text.
TEST(InstallErrorTest, APermissionRefusalTellsTheUserWhyAndWhatToDo) {
  struct Case {
    int error;
    ErrorKind kind;
    const char* expected;
  };
  const Case cases[] = {
      {EACCES, ErrorKind::NotWritable, "Brivel está instalado en /usr/bin, una carpeta en la que"},
      {EPERM, ErrorKind::NotWritable, "gestor de paquetes del sistema"},
      {EROFS, ErrorKind::NotWritable, "no puede actualizarse solo"},
      {ENOENT, ErrorKind::Install,
       "install failed: cannot write to /usr/bin/.tmp: No such file or directory"},
      {ENOSPC, ErrorKind::Install, "install failed: cannot write to /usr/bin/.tmp: No space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const UpdaterError e = install_error("write to", "/usr/bin/.tmp", c.error, "/usr/bin");
    EXPECT_EQ(e.kind(), c.kind);
    const std::string message = e.what();
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    // Nothing in the user's message reads as a network or signature failure to the page.
    if (c.kind == ErrorKind::NotWritable) {
      for (const char* word : {"http", "network", "signature", "connection", "timeout"}) {
        EXPECT_EQ(lower(message).find(word), std::string::npos) << word;
      }
    }
  }
}

// The check passes for a writable folder and for a missing one.
TEST(InstallErrorTest, AReplaceableFolderPassesTheCheck) {
  TempDir dir;
  EXPECT_NO_THROW(check_replaceable(dir / "brivel"));
  // A missing folder is left to the install to report, with its own reason.
  EXPECT_NO_THROW(check_replaceable(dir / "missing" / "brivel"));
}

// register_release stores the release as a PendingUpdate resource and returns its id;
// install_registered installs it by that id. Once the resource is closed, that id and an id never
// issued both fail with the same message.
TEST_F(UpdaterTest, ARegisteredReleaseIsInstalledByItsResourceId) {
  publish("2.0.0", program("2.0.0"));
  brivel::testing::FakeApp app;
  auto updater = make_updater(config());
  std::uint32_t rid = register_release(app, updater, *updater->check());
  ASSERT_NE(app.resources().get<PendingUpdate>(rid), nullptr);
  EXPECT_EQ(app.resources().get<PendingUpdate>(rid)->release.version, "2.0.0");

  ProgressLog progress;
  install_registered(app, rid, progress.callback());
  progress.expect_complete();
  EXPECT_EQ(read_file(target()), program("2.0.0"));

  EXPECT_TRUE(app.resources().close(rid));
  for (std::uint32_t unknown : {rid, rid + 1}) {
    std::string message = failure_of(ErrorKind::Install,
                                     [&] { install_registered(app, unknown, [](const auto&) {}); });
    EXPECT_EQ(message,
              "install failed: no update is registered under id " + std::to_string(unknown));
  }
}

// ---------------------------------------------------------------------------------------------
// Restart

TEST(RestartTest, StartsTheRunningProgramAgainWithTheSameArguments) {
  // The child re-executes the test program itself with listing arguments. The output lists only
  // the filtered test, which shows the arguments reached the new process.
  ProcessResult r = run_in_child([] {
    restart({"brivel_tests", "--gtest_list_tests",
             "--gtest_filter=RestartTest.StartsTheRunningProgramAgain*"});
  });
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("RestartTest.\n  StartsTheRunningProgramAgainWithTheSameArguments"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("ProgramFileDropsTheDeletedMark"), std::string::npos) << r.out;
}

TEST(RestartTest, ReportsWhyAProgramCouldNotBeStarted) {
  TempDir dir;
  // exec_program returns the system's error text instead of throwing when the program cannot
  // start.
  EXPECT_EQ(exec_program(dir / "missing", {"missing"}), "No such file or directory");
}

TEST(RestartTest, ProgramFileDropsTheDeletedMark) {
  struct Case {
    const char* link;
    const char* file;
  };
  // Exactly one trailing " (deleted)" is removed, the mark Linux appends to /proc/self/exe when
  // the file was replaced. The same words elsewhere in the path are kept.
  const Case cases[] = {
      {"/opt/brivel/brivel", "/opt/brivel/brivel"},
      {"/opt/brivel/brivel (deleted)", "/opt/brivel/brivel"},
      {"/opt/my (deleted) dir/brivel", "/opt/my (deleted) dir/brivel"},
      {"/opt/brivel/brivel (deleted) (deleted)", "/opt/brivel/brivel (deleted)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(program_file_from_link(c.link), fs::path(c.file)) << c.link;
  }
  EXPECT_EQ(running_executable(), fs::canonical("/proc/self/exe"));
}

}  // namespace
}  // namespace brivel::updater
