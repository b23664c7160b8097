#include "commands/router.hpp"

#include <gtest/gtest.h>

#include "support/fake_app.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;

TEST(RouterTest, AppInfoDescribesThisBuild) {
  CommandFixture f;
  EXPECT_EQ(f.ok("app_info").dump(),
            R"({"name":"Brivel","version":"1.0.1","platform":"linux","arch":"x86_64"})");
}

TEST(RouterTest, NamesMatchExactly) {
  EXPECT_NE(find_command("app_info"), nullptr);
  for (const char* name : {"App_info", "app_info ", "appInfo", ""}) {
    EXPECT_EQ(find_command(name), nullptr) << name;
  }
}

TEST(RouterTest, PoisonedLockGivesUnavailableButAppInfoStillWorks) {
  CommandFixture f;
  EXPECT_THROW(f.state->db.with([](SQLite::Database&) -> int { throw std::logic_error("bug"); }),
               std::logic_error);
  EXPECT_TRUE(f.state->db.poisoned());
  try {
    f.state->db.with([](SQLite::Database&) { return 1; });
    FAIL() << "a poisoned lock was used";
  } catch (const AppError& e) {
    EXPECT_EQ(e.to_json().dump(),
              R"({"code":"db","message":"La base de datos no está disponible en este momento."})");
  }
  EXPECT_EQ(f.ok("app_info")["name"], "Brivel");
}

TEST(RouterTest, DatabaseErrorsInsideTheLockAreMappedAndDoNotPoison) {
  CommandFixture f;
  try {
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
  EXPECT_EQ(a.optional<std::string>("missing"), std::nullopt);
}

TEST(ArgsTest, ObjectReaderKeepsAbsentAndNullApartAndCanDenyUnknownKeys) {
  Json input = Json::parse(R"({"a": null, "b": "x", "extra": 1})");
  ObjectReader r(input, "Dto");
  EXPECT_EQ(r.nullable<std::string>("missing"), std::nullopt);
  EXPECT_EQ(r.nullable<std::string>("a"), std::make_optional(std::optional<std::string>()));
  EXPECT_EQ(r.nullable<std::string>("b"), std::optional<std::optional<std::string>>("x"));
  EXPECT_THROW(r.required<std::string>("missing"), DecodeError);
  try {
    r.deny_unknown({"a", "b"});
    FAIL();
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "unknown field `extra`, expected one of `a`, `b`");
  }
  EXPECT_THROW(ObjectReader(Json::array(), "Dto"), DecodeError);
}

TEST(ArgsTest, ParseArgumentsRefusesDuplicateKeysAndBadJson) {
  EXPECT_EQ(parse_arguments(R"({"a":{"b":1},"c":{"b":2}})")["c"]["b"], 2);
  try {
    parse_arguments(R"({"input":{"title":"a","title":"b"}})");
    FAIL();
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "duplicate field `title`");
  }
  EXPECT_THROW(parse_arguments("{nope"), DecodeError);
}

TEST(RouterTest, UndecodableArgumentsArePlainText) {
  CommandFixture f;
  CallOutcome out = f.call("app_info", Json::array());
  EXPECT_EQ(out.kind, CallOutcome::Kind::Plain);
}

}  // namespace
}  // namespace brivel
