/*
 * Exercises the command router and its argument decoding, mostly through CommandFixture, which
 * runs a named command and returns either its result, a structured error, or plain text for
 * arguments that fail to decode. Command lookup is by exact name, and the database lock turns a
 * foreign exception into a poisoned state while SQLite errors become db errors without poisoning.
 * Args and ObjectReader report decode failures with messages naming the field, argument and
 * command. parse_arguments reads the raw text itself, refusing repeated keys within an object,
 * nesting over 64 levels, texts over 16777216 bytes and invalid text as DecodeError, while keeping
 * values and key order equal to the library's own parser.
 */
#include "commands/router.hpp"

#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/fake_app.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;

TEST(RouterTest, AppInfoDescribesThisBuild) {
  CommandFixture f;
  // Pins the whole record, so any change to name, version, platform or arch shows here.
  EXPECT_EQ(f.ok("app_info").dump(),
            R"({"name":"Brivel","version":"1.0.1","platform":"linux","arch":"x86_64"})");
}

TEST(RouterTest, NamesMatchExactly) {
  EXPECT_NE(find_command("app_info"), nullptr);
  // Lookup is case-sensitive with no trimming or renaming, and an empty name finds nothing.
  for (const char* name : {"App_info", "app_info ", "appInfo", ""}) {
    EXPECT_EQ(find_command(name), nullptr) << name;
  }
}

TEST(RouterTest, PoisonedLockGivesUnavailableButAppInfoStillWorks) {
  CommandFixture f;
  // A non-database exception thrown inside the lock is rethrown as is and leaves the lock
  // poisoned.
  EXPECT_THROW(f.state->db.with([](SQLite::Database&) -> int { throw std::logic_error("bug"); }),
               std::logic_error);
  EXPECT_TRUE(f.state->db.poisoned());
  try {
    // Every later use of the poisoned lock throws an AppError with code db instead of running the
    // closure.
    f.state->db.with([](SQLite::Database&) { return 1; });
    FAIL() << "a poisoned lock was used";
  } catch (const AppError& e) {
    EXPECT_EQ(e.to_json().dump(),
              R"({"code":"db","message":"La base de datos no está disponible en este momento."})");
  }
  // app_info still answers with the lock poisoned.
  EXPECT_EQ(f.ok("app_info")["name"], "Brivel");
}

TEST(RouterTest, DatabaseErrorsInsideTheLockAreMappedAndDoNotPoison) {
  CommandFixture f;
  try {
    // The SQLite error is mapped to an AppError of code db carrying SQLite's own message, and the
    // lock stays usable.
    f.state->db.with([](SQLite::Database& db) { return db.exec("SELECT * FROM nowhere"); });
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.code(), ErrorCode::Db);
    EXPECT_NE(e.message().find("no such table"), std::string::npos);
  }
  EXPECT_FALSE(f.state->db.poisoned());
}

TEST(ArgsTest, DecodingFailuresNameTheArgumentAndCommand) {
  Json args = Json::parse(R"({"id": 5, "flag": "yes", "n": 1.5})");
  Args a("get_challenge", args);
  struct Case {
    std::function<void()> read;
    std::string message;
  };
  // A missing field names only the command, while a field of the wrong type names both the
  // argument and the command.
  const Case cases[] = {
      {[&] { a.required<std::string>("missing"); },
       "missing field `missing` (command `get_challenge`)"},
      {[&] { a.required<std::string>("id"); },
       "invalid type: integer `5`, expected a string (argument `id` of command `get_challenge`)"},
      {[&] { a.required<bool>("flag"); },
       "invalid type: string \"yes\", expected a boolean (argument `flag` of command "
       "`get_challenge`)"},
      {[&] { a.required<std::int64_t>("n"); },
       "invalid type: floating point `1.5`, expected i64 (argument `n` of command "
       "`get_challenge`)"},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const DecodeError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // optional gives nullopt for an absent field where required throws.
  EXPECT_EQ(a.optional<std::string>("missing"), std::nullopt);
}

TEST(ArgsTest, ObjectReaderKeepsAbsentAndNullApartAndCanDenyUnknownKeys) {
  Json input = Json::parse(R"({"a": null, "b": "x", "extra": 1})");
  ObjectReader r(input, "Dto");
  EXPECT_EQ(r.nullable<std::string>("missing"), std::nullopt);
  // nullable keeps three states apart: outer nullopt for an absent key, an empty inner optional
  // for null, and the value otherwise.
  EXPECT_EQ(r.nullable<std::string>("a"), std::make_optional(std::optional<std::string>()));
  EXPECT_EQ(r.nullable<std::string>("b"), std::optional<std::optional<std::string>>("x"));
  EXPECT_THROW(r.required<std::string>("missing"), DecodeError);
  try {
    // Keys outside the allowed list are refused, and the message lists the allowed ones in the
    // order given.
    r.deny_unknown({"a", "b"});
    FAIL();
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "unknown field `extra`, expected one of `a`, `b`");
  }
  // Anything but an object is refused when the reader is built.
  EXPECT_THROW(ObjectReader(Json::array(), "Dto"), DecodeError);
}

TEST(ArgsTest, ParseArgumentsRefusesDuplicateKeysAndBadJson) {
  // Repeats are checked per object: the key b in two sibling objects is accepted.
  EXPECT_EQ(parse_arguments(R"({"a":{"b":1},"c":{"b":2}})")["c"]["b"], 2);
  try {
    parse_arguments(R"({"input":{"title":"a","title":"b"}})");
    FAIL();
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "duplicate field `title`");
  }
  EXPECT_THROW(parse_arguments("{nope"), DecodeError);
}

// Argument texts a hostile or careless caller can send: each is a decoding error, never an
// exception of the JSON library that would end the process.
TEST(ArgsTest, HostileArgumentTextsAreDecodingErrors) {
  // Nesting 100000 levels deep checks that depth is refused by the limit rather than left to run
  // through the whole text.
  const std::string deep_arrays = std::string(100000, '[') + std::string(100000, ']');
  std::string deep_objects;
  for (int i = 0; i < 100000; ++i) deep_objects += "{\"a\":";
  deep_objects += "1" + std::string(100000, '}');
  struct Case {
    std::string name;
    std::string text;
    std::string message;  // how the error starts
  };
  // The size cases count the 6 bytes of the opening {"s":" and the 2 of the closing "}, so a
  // payload of 16777216 - 7 bytes makes a text one byte over the limit.
  const Case cases[] = {
      {"number beyond the double range", "[1e400]", "invalid JSON arguments: "},
      {"negative number beyond it", R"({"n":-1e400})", "invalid JSON arguments: "},
      {"integer of 400 digits", R"({"n":1)" + std::string(400, '0') + "}",
       "invalid JSON arguments: "},
      {"arrays nested 100000 deep", deep_arrays,
       "invalid JSON arguments: nested deeper than 64 levels"},
      {"objects nested 100000 deep", deep_objects,
       "invalid JSON arguments: nested deeper than 64 levels"},
      {"65 levels", std::string(65, '[') + std::string(65, ']'),
       "invalid JSON arguments: nested deeper than 64 levels"},
      {"one byte over the size limit", R"({"s":")" + std::string((16 << 20) - 7, 'x') + "\"}",
       "invalid JSON arguments: longer than 16777216 bytes"},
      {"a byte that is not UTF-8", "{\"s\":\"\xff\"}", "invalid JSON arguments: "},
      {"a lone surrogate", R"({"s":"\ud800"})", "invalid JSON arguments: "},
      {"a repeated key deep inside", R"({"a":[{"b":{"c":1,"c":2}}]})", "duplicate field `c`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parse_arguments(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const DecodeError& e) {
      const std::string message = e.what();
      // Only the start of the message is fixed; what follows the prefix may vary with the input.
      EXPECT_TRUE(message.starts_with(c.message)) << message.substr(0, 300);
      // The message travels as JSON text through every shell.
      EXPECT_NO_THROW(Json(message).dump()) << message.substr(0, 300);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a decoding error: " << e.what();
    }
  }
  // At the limits themselves the text is accepted.
  EXPECT_EQ(parse_arguments(std::string(64, '[') + std::string(64, ']')).size(), 1u);
  // A payload of 16777216 - 8 bytes makes a text of exactly 16777216 bytes, which is accepted
  // whole.
  EXPECT_EQ(parse_arguments(R"({"s":")" + std::string((16 << 20) - 8, 'x') + "\"}")["s"]
                .get<std::string>(),
            std::string((16 << 20) - 8, 'x'));
}

TEST(ArgsTest, ManyKeysAreCheckedForRepeatsObjectByObject) {
  std::string keys;
  // 80000 distinct keys in one object exercise the repeat check at scale.
  for (int i = 0; i < 80000; ++i) keys += fmt::format("\"k{}\":{},", i, i);
  // The inner object repeats k0, which is accepted because repeats are only checked within the
  // same object.
  Json wide = parse_arguments("{" + keys + "\"inner\":{\"k0\":0}}");
  // 80000 keys plus inner make 80001.
  EXPECT_EQ(wide.size(), 80001u);
  EXPECT_EQ(wide["k79999"], 79999);
  try {
    parse_arguments("{" + keys + "\"k79998\":0}");
    FAIL() << "a repeated key was accepted";
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "duplicate field `k79998`");
  }
}

// The one-pass parser gives what the library's own parser gives, keys in the order of the text.
TEST(ArgsTest, ParsedArgumentsKeepEveryValueAndTheKeyOrder) {
  std::string many = "[";
  // Every element lists z before a, so any reordering of keys shows up in the comparison.
  for (int i = 0; i < 20000; ++i)
    many += fmt::format("{}{{\"z\":{},\"a\":[{}]}}", i ? "," : "", i, i);
  many += "]";
  const std::string texts[] = {
      R"({"z":1,"a":{"y":[true,false,null,{"b":"t\u00e9xt"}],"c":-2,"d":1.5e3},"m":[],"n":{}})",
      R"([18446744073709551615,-9223372036854775808,0.1,"",[[]],{"":0}])",
      "\"plain\"",
      "3",
      many,
  };
  for (const std::string& text : texts) {
    const Json parsed = parse_arguments(text);
    // The dumps of the two parses must match for each text, including the unsigned and signed
    // 64-bit extremes and the empty key.
    EXPECT_EQ(parsed.dump(), Json::parse(text).dump()) << text.substr(0, 100);
  }
}

TEST(RouterTest, IntegersBeyondTheSignedRangeFailDecodingAsOutOfRange) {
  CommandFixture f;
  const Json challenge = Json::parse(R"({"id":"c1","name":"Leer","periodicity":"daily",
      "intervalDays":1,"startDate":"2026-11-01","missedPolicy":"keep_pending"})");
  struct Case {
    std::string command;
    Json args;
    std::string message;
  };
  // Returns a copy of the challenge with one key replaced, leaving the shared base untouched.
  auto with = [](Json object, const char* key, Json value) {
    object[key] = std::move(value);
    return object;
  };
  // Integers above the signed 64-bit range are refused in decoding, and the message names the
  // outer argument even when the value sits inside input.
  const Case cases[] = {
      {"create_challenge",
       {{"input", with(challenge, "totalPeriods", Json::parse("18446744073709551615"))}},
       "invalid value: integer `18446744073709551615`, expected i64 (argument `input` of command "
       "`create_challenge`)"},
      {"create_challenge",
       {{"input", with(challenge, "totalPeriods", Json::parse("9223372036854775808"))}},
       "invalid value: integer `9223372036854775808`, expected i64 (argument `input` of command "
       "`create_challenge`)"},
      {"set_period_status",
       {{"input", Json::parse(R"({"challengeId":"c1","periodIndex":9223372036854775808,
           "status":"done"})")}},
       "invalid value: integer `9223372036854775808`, expected i64 (argument `input` of command "
       "`set_period_status`)"},
      {"stats_series",
       {{"granularity", "weekly"}, {"buckets", Json::parse("18446744073709551615")}},
       "invalid value: integer `18446744073709551615`, expected i64 (argument `buckets` of "
       "command `stats_series`)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    CallOutcome out = f.call(c.command, c.args);
    EXPECT_EQ(out.kind, CallOutcome::Kind::Plain) << out.value.dump();
    EXPECT_EQ(out.plain, c.message);
  }
  // The largest signed integer itself decodes, and the command's own rules answer.
  CallOutcome largest =
      f.call("create_challenge",
             {{"input", with(challenge, "totalPeriods", Json::parse("9223372036854775807"))}});
  EXPECT_EQ(largest.kind, CallOutcome::Kind::Error);
  EXPECT_EQ(largest.value["details"]["field"], "totalPeriods") << largest.value.dump();
  // The smallest signed 64-bit integer decodes to std::numeric_limits<std::int64_t>::min().
  EXPECT_EQ(decode_value<std::int64_t>(Json::parse("-9223372036854775808")),
            std::numeric_limits<std::int64_t>::min());
}

TEST(RouterTest, UndecodableArgumentsArePlainText) {
  CommandFixture f;
  // Arguments that are an array rather than an object fail in decoding and come back as plain
  // text.
  CallOutcome out = f.call("app_info", Json::array());
  EXPECT_EQ(out.kind, CallOutcome::Kind::Plain);
}

}  // namespace
}  // namespace brivel
