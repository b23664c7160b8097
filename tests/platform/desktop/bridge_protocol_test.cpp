/*
 * Tests the desktop bridge's message protocol. decode_call turns a parsed message into a
 * BridgeCall chosen by its "kind" and throws DecodeError for anything malformed. reply_value,
 * reply_error and reply_for wrap results in envelopes whose "ok" field comes first. prepare_invoke
 * looks up the named command and parses its argument text, returning either the command with its
 * arguments or a ready-made error reply.
 */
#include "platform/desktop/bridge_protocol.hpp"

#include <gtest/gtest.h>

#include "commands/args.hpp"

namespace brivel::desktop {
namespace {

// Inputs are well-formed JSON text, so any failure below comes from decode_call, not from parsing.
Json parse(const char* text) { return Json::parse(text); }

// The arguments arrive as a JSON string holding JSON text. They stay unparsed text in the call
// until prepare_invoke parses them.
TEST(DecodeCallTest, InvokeCarriesTheNameAndTheArgumentText) {
  BridgeCall call =
      decode_call(parse(R"({"kind":"invoke","name":"get_task","args":"{\"id\":\"x\"}"})"));
  EXPECT_EQ(call.kind, BridgeCall::Kind::Invoke);
  EXPECT_EQ(call.name, "get_task");
  EXPECT_EQ(call.args, R"({"id":"x"})");
}

// A missing "args" becomes the text of an empty object, so prepare_invoke always has something to
// parse.
TEST(DecodeCallTest, InvokeWithoutArgumentsHasAnEmptyObject) {
  BridgeCall call = decode_call(parse(R"({"kind":"invoke","name":"app_info"})"));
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
}

// Refused in turn: a non-object, a bare string, no kind, an invoke without a name, a non-string
// name, and a resource id below zero or equal to 2^32, which is one past the 32-bit range.
TEST(DecodeCallTest, MalformedMessagesAreDecodeErrors) {
  EXPECT_THROW(decode_call(parse("null")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"("invoke")")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"name":"app_info"})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"invoke"})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"invoke","name":5})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"resources.close","rid":-1})")), DecodeError);
  EXPECT_THROW(decode_call(parse(R"({"kind":"resources.close","rid":4294967296})")), DecodeError);
  // An unknown kind is refused with its name in the message.
  try {
    decode_call(parse(R"({"kind":"eval"})"));
    FAIL() << "an unknown kind was accepted";
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "unknown bridge call: eval");
  }
}

TEST(ReplyTest, EnvelopesKeepOkFirst) {
  EXPECT_EQ(reply_value(Json::array({1, 2})).dump(), R"({"ok":true,"value":[1,2]})");
  EXPECT_EQ(reply_value(nullptr).dump(), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_error("boom").dump(), R"({"ok":false,"error":"boom"})");
}

// Successful values and structured AppErrors keep their shapes. A plain-text outcome becomes a
// bare string error.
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
  EXPECT_EQ(prepared->command, find_command("app_info"));
  EXPECT_EQ(prepared->args.dump(), R"({"extra":[1,{"b":null}]})");
}

// Lookup is case-sensitive, so a differently cased name is unknown.
TEST(PrepareInvokeTest, AnUnknownCommandIsAPlainTextReply) {
  BridgeCall call;
  call.name = "App_Info";
  auto prepared = prepare_invoke(call);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().dump(), R"({"ok":false,"error":"unknown command: App_Info"})");
}

// Duplicate keys are refused rather than resolved by keeping one of them.
TEST(PrepareInvokeTest, UnparsableArgumentsAreAPlainTextReply) {
  BridgeCall call;
  call.name = "app_info";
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
