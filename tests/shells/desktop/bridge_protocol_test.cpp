/*
 * Tests the bridge between the desktop window's page and the commands. decode_call turns a parsed
 * message into a BridgeCall chosen by its "kind". decode_call_text parses raw text under the same
 * limits as command arguments. prepare_invoke finds the named command and parses its argument
 * text. reply_value, reply_error and reply_for wrap results in {"ok":…} envelopes. install_update
 * runs a release registered with the app through its updater, sends each download event as JSON on
 * the channel the caller names, and answers with an envelope; ScriptedUpdater plays a fixed
 * download so those events and failures are known in advance.
 */
#include "shells/desktop/bridge_protocol.hpp"

#include <gtest/gtest.h>

#include "commands/args.hpp"
#include "support/captured_output.hpp"
#include "support/fake_app.hpp"

namespace brivel::desktop {
namespace {

// Lets each case read as the raw message text; decode_call itself receives an already parsed
// value.
Json parse(const char* text) { return Json::parse(text); }

TEST(DecodeCallTest, InvokeCarriesTheNameAndTheArgumentText) {
  BridgeCall call =
      decode_call(parse(R"({"kind":"invoke","name":"get_task","args":"{\"id\":\"x\"}"})"));
  EXPECT_EQ(call.kind, BridgeCall::Kind::Invoke);
  EXPECT_EQ(call.name, "get_task");
  // The arguments stay text after decoding: the escaped string is unescaped once, and is parsed
  // only later, by prepare_invoke.
  EXPECT_EQ(call.args, R"({"id":"x"})");
}

TEST(DecodeCallTest, InvokeWithoutArgumentsHasAnEmptyObject) {
  BridgeCall call = decode_call(parse(R"({"kind":"invoke","name":"app_info"})"));
  // A missing "args" becomes the text "{}", so prepare_invoke always has an object to parse.
  EXPECT_EQ(call.args, "{}");
}

TEST(DecodeCallTest, DialogsAndServices) {
  BridgeCall save = decode_call(parse(R"({"kind":"dialog.save","defaultName":"b.json"})"));
  EXPECT_EQ(save.kind, BridgeCall::Kind::SaveDialog);
  EXPECT_EQ(save.default_name, "b.json");
  EXPECT_EQ(decode_call(parse(R"({"kind":"dialog.open"})")).kind, BridgeCall::Kind::OpenDialog);
  EXPECT_EQ(decode_call(parse(R"({"kind":"process.restart"})")).kind, BridgeCall::Kind::Restart);
  BridgeCall close = decode_call(parse(R"({"kind":"resources.close","rid":7})"));
  EXPECT_EQ(close.kind, BridgeCall::Kind::CloseResource);
  EXPECT_EQ(close.resource, 7u);
  BridgeCall install =
      decode_call(parse(R"({"kind":"updater.install","rid":3,"channel":"updater:1"})"));
  EXPECT_EQ(install.kind, BridgeCall::Kind::InstallUpdate);
  EXPECT_EQ(install.resource, 3u);
  EXPECT_EQ(install.channel, "updater:1");
}

// Refused here: non-objects, a missing kind, a missing or non-string name, a rid below zero or at
// 4294967296 (2^32, one past the unsigned 32-bit range), and updater.install without a non-empty
// channel.
TEST(DecodeCallTest, MalformedMessagesAreDecodeErrors) {
  EXPECT_THROW(decode_call(parse("null")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"("invoke")")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"name":"app_info"})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"invoke"})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"invoke","name":5})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"resources.close","rid":-1})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"resources.close","rid":4294967296})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"updater.install","rid":1})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"updater.install","rid":1,"channel":""})")),
               DecodeError);
  try {
    decode_call(parse(R"({"kind":"eval"})"));
    FAIL() << "an unknown kind was accepted";
  } catch (const DecodeError& e) {
    // The error names the unknown kind exactly as it was sent.
    EXPECT_STREQ(e.what(), "unknown bridge call: eval");
  }
}

// The window's messages had no size limit, and their parse took time in the square of their keys.
TEST(DecodeCallTest, AMessageTextIsParsedWithTheLimitsOfCall) {
  const BridgeCall call =
      decode_call_text(R"({"kind":"invoke","name":"get_task","args":"{\"id\":\"x\"}"})");
  EXPECT_EQ(call.name, "get_task");
  EXPECT_EQ(call.args, R"({"id":"x"})");
  const std::string head = R"({"kind":"invoke","name":"app_info","args":")";
  // The head, the filler and the closing `"}` (2 bytes) add up to exactly kMaxArgumentBytes, so
  // the whole message sits at the limit and is accepted. The first case below adds one filler byte
  // and is refused; its message puts the limit at 16777216 bytes.
  const std::string within = head + std::string(kMaxArgumentBytes - head.size() - 2, 'x') + "\"}";
  EXPECT_EQ(decode_call_text(within).args.size(), kMaxArgumentBytes - head.size() - 2);
  // Members nobody reads may nest deeper than arguments may.
  const std::string deep = R"({"kind":"invoke","name":"app_info","x":)" + std::string(20000, '[') +
                           std::string(20000, ']') + "}";
  // The 20000 nested brackets sit in a member that nothing reads and are accepted, so the depth
  // limit applies only to what is used.
  EXPECT_EQ(decode_call_text(deep).name, "app_info");
  struct Case {
    std::string text;
    std::string message;
  };
  // Duplicate keys are an error rather than last-one-wins; each message is matched by prefix
  // because the parser's detail follows it.
  const Case cases[] = {
      {head + std::string(kMaxArgumentBytes - head.size() - 1, 'x') + "\"}",
       "invalid JSON arguments: longer than 16777216 bytes"},
      {R"({"kind":"invoke","kind":"dialog.open"})", "duplicate field `kind`"},
      {"{", "invalid JSON arguments: "},
  };
  for (const Case& c : cases) {
    try {
      decode_call_text(c.text);
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
    } catch (const DecodeError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

// Started without a length still has an empty "data" object, while Finished has no "data" at all.
TEST(DownloadEventTest, ProgressTakesTheShapeThePageExpects) {
  const std::pair<updater::DownloadEvent, const char*> cases[] = {
      {updater::Started{1234}, R"({"event":"Started","data":{"contentLength":1234}})"},
      {updater::Started{std::nullopt}, R"({"event":"Started","data":{}})"},
      {updater::Progress{512}, R"({"event":"Progress","data":{"chunkLength":512}})"},
      {updater::Finished{}, R"({"event":"Finished"})"},
  };
  for (const auto& [event, expected] : cases) {
    EXPECT_EQ(download_event_json(event).dump(), expected);
  }
}

// An updater that plays a fixed download, or fails after it started.
class ScriptedUpdater final : public updater::Updater {
 public:
  // By default a failure is a Signature error with the text the tests below expect.
  explicit ScriptedUpdater(bool fail, std::string failure = "signature verification failed",
                           updater::ErrorKind kind = updater::ErrorKind::Signature)
      : fail_(fail), failure_(std::move(failure)), kind_(kind) {}
  std::optional<updater::Release> check() override { return std::nullopt; }
  // Announces 10 bytes, then reports 4; it either throws with the configured kind and text, or
  // reports the remaining 6 (4 + 6 = 10) and Finished.
  void download_and_install(const updater::Release&, const updater::ProgressFn& progress) override {
    progress(updater::Started{10});
    progress(updater::Progress{4});
    if (fail_) {
      throw updater::UpdaterError(kind_, failure_);
    }
    progress(updater::Progress{6});
    progress(updater::Finished{});
  }

 private:
  bool fail_;
  std::string failure_;
  updater::ErrorKind kind_;
};

updater::Release newer_release() {
  updater::Release release;
  release.version = "1.1.0";
  return release;
}

TEST(InstallUpdateTest, ProgressGoesOutOnTheCallsChannelInOrderThenNull) {
  testing::FakeApp app;
  auto rid =
      updater::register_release(app, std::make_shared<ScriptedUpdater>(false), newer_release());
  // The reply comes after every event has been sent, and each event goes out on the channel named
  // in the call.
  EXPECT_EQ(install_update(app, rid, "progress:1").dump(), R"({"ok":true,"value":null})");
  std::vector<std::string> seen;
  for (const auto& event : app.events()) {
    EXPECT_EQ(event.name, "progress:1");
    seen.push_back(event.payload.dump());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      R"({"event":"Started","data":{"contentLength":10}})",
                      R"({"event":"Progress","data":{"chunkLength":4}})",
                      R"({"event":"Progress","data":{"chunkLength":6}})",
                      R"({"event":"Finished"})",
                  }));
}

TEST(InstallUpdateTest, FailuresRejectWithTheUpdaterText) {
  testing::FakeApp app;
  auto rid =
      updater::register_release(app, std::make_shared<ScriptedUpdater>(true), newer_release());
  app.refuse_events = true;  // a closed window does not stop the install from reporting
  EXPECT_EQ(install_update(app, rid, "progress:2").dump(),
            R"({"ok":false,"error":"signature verification failed"})");
  // rid + 1 was never registered, so the install fails before any download and its text names that
  // id.
  EXPECT_EQ(
      install_update(app, rid + 1, "progress:3").dump(),
      fmt::format(R"({{"ok":false,"error":"install failed: no update is registered under id {}"}})",
                  rid + 1));
}

TEST(InstallUpdateTest, AProgramFileTheUserMayNotReplaceIsAnInstallErrorWithItsReason) {
  testing::FakeApp app;
  const std::string reason =
      "Brivel está instalado en /usr/bin, una carpeta en la que tu usuario "
      "no puede escribir.";
  auto rid = updater::register_release(
      app, std::make_shared<ScriptedUpdater>(true, reason, updater::ErrorKind::NotWritable),
      newer_release());
  // A NotWritable failure becomes a structured error with code "updater_install" and the updater's
  // reason as its message, unlike the Signature failure at 652, which is a plain string.
  EXPECT_EQ(install_update(app, rid, "progress:5"),
            reply_error(Json{{"code", "updater_install"}, {"message", reason}}));
}

// Every URL in the logged failure is replaced by "<url>", so neither the hosts nor the query token
// reach the log.
TEST(InstallUpdateTest, TheLoggedFailureNamesNoAddress) {
  testing::FakeApp app;
  const std::string failure =
      "error sending request for url (https://dl.example.test/brivel?token=s3cret): then "
      "http://mirror.example.test/brivel";
  auto rid = updater::register_release(app, std::make_shared<ScriptedUpdater>(true, failure),
                                       newer_release());
  testing::CapturedOutput output;
  Json reply = install_update(app, rid, "progress:4");
  const std::string log = output.text();
  EXPECT_EQ(reply, reply_error(failure));  // the page classifies the updater's own words
  EXPECT_NE(log.find("update install failed"), std::string::npos) << log;
  EXPECT_NE(log.find("error sending request for url (<url>"), std::string::npos) << log;
  EXPECT_EQ(log.find("example.test"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
}

// The dumped text is compared whole, so key order matters: "ok" comes before "value" or "error".
TEST(ReplyTest, EnvelopesKeepOkFirst) {
  EXPECT_EQ(reply_value(Json::array({1, 2})).dump(), R"({"ok":true,"value":[1,2]})");
  EXPECT_EQ(reply_value(nullptr).dump(), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_error("boom").dump(), R"({"ok":false,"error":"boom"})");
}

// An ok outcome gives a value; an AppError gives an object with code, message and details; plain
// text gives a string error.
TEST(ReplyTest, EachOutcomeKindHasItsReply) {
  EXPECT_EQ(reply_for(CallOutcome::ok(Json::object({{"a", 1}}))).dump(),
            R"({"ok":true,"value":{"a":1}})");
  EXPECT_EQ(
      reply_for(CallOutcome::error(AppError::validation_field("theme", "mal"))).dump(),
      R"({"ok":false,"error":{"code":"validation","message":"mal","details":{"field":"theme"}}})");
  EXPECT_EQ(reply_for(CallOutcome::plain_text("missing field `id`")).dump(),
            R"({"ok":false,"error":"missing field `id`"})");
}

TEST(PrepareInvokeTest, AKnownCommandGetsItsParsedArguments) {
  BridgeCall call;
  call.name = "app_info";
  call.args = R"({"extra":[1,{"b":null}]})";
  auto prepared = prepare_invoke(call);
  ASSERT_TRUE(prepared);
  // The command found is the same entry that find_command returns, and the nested null survives
  // parsing.
  EXPECT_EQ(prepared->command, find_command("app_info"));
  EXPECT_EQ(prepared->args.dump(), R"({"extra":[1,{"b":null}]})");
}

TEST(PrepareInvokeTest, AnUnknownCommandIsAPlainTextReply) {
  BridgeCall call;
  // Command lookup is case-sensitive: "App_Info" does not match "app_info".
  call.name = "App_Info";
  auto prepared = prepare_invoke(call);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().dump(), R"({"ok":false,"error":"unknown command: App_Info"})");
}

TEST(PrepareInvokeTest, UnparsableArgumentsAreAPlainTextReply) {
  BridgeCall call;
  call.name = "app_info";
  // Duplicate keys are refused in arguments too, and the reply is a plain-text error that names
  // the repeated field.
  call.args = R"({"a":1,"a":2})";
  auto prepared = prepare_invoke(call);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error()["ok"], false);
  ASSERT_TRUE(prepared.error()["error"].is_string());
  EXPECT_NE(prepared.error()["error"].get<std::string>().find("duplicate field `a`"),
            std::string::npos);
}

}  // namespace
}  // namespace brivel::desktop
