/*
 * Checks AppError's JSON and text forms against exact strings. The JSON is compared as dumped
 * text, so the key order (code, message, then details) and the absence of details when there are
 * none are both fixed by these tests. Details hold a field name or a cause depending on the
 * factory used.
 */
#include "base/app_error.hpp"

#include <gtest/gtest.h>

namespace brivel {
namespace {

TEST(AppErrorTest, JsonFormHasCodeMessageAndDetailsOnlyWhenPresent) {
  struct Case {
    AppError error;
    std::string json;
  };
  // database_unavailable brings its own fixed message with the db code, while not_found and io
  // keep the message they are given.
  const Case cases[] = {
      {AppError(ErrorCode::Conflict, "unique constraint violation"),
       R"({"code":"conflict","message":"unique constraint violation"})"},
      {AppError::validation_field("name", "El nombre es obligatorio."),
       R"({"code":"validation","message":"El nombre es obligatorio.","details":{"field":"name"}})"},
      {AppError::with_cause(ErrorCode::Validation, "bad file", "EOF at line 1"),
       R"({"code":"validation","message":"bad file","details":{"cause":"EOF at line 1"}})"},
      {AppError::not_found("record not found"),
       R"({"code":"not_found","message":"record not found"})"},
      {AppError::database_unavailable(),
       R"({"code":"db","message":"La base de datos no está disponible en este momento."})"},
      {AppError::io("No such file or directory"),
       R"({"code":"io","message":"No such file or directory"})"},
      {AppError(ErrorCode::Unsupported, "no"), R"({"code":"unsupported","message":"no"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.to_json().dump(), c.json);
}

TEST(AppErrorTest, DisplayIsTheMessageAndDebugNamesEveryField) {
  AppError e = AppError::validation_field("reminderTime", "La hora debe tener el formato HH:MM.");
  EXPECT_STREQ(e.what(), "La hora debe tener el formato HH:MM.");
  // what() is the bare message; debug_string names the code by its enumerator, quotes the message
  // and shows details as Some(json) or None.
  EXPECT_EQ(e.debug_string(),
            "AppError { code: Validation, message: \"La hora debe tener el formato HH:MM.\", "
            "details: Some({\"field\":\"reminderTime\"}) }");
  EXPECT_EQ(AppError::not_found("x").debug_string(),
            "AppError { code: NotFound, message: \"x\", details: None }");
}

}  // namespace
}  // namespace brivel
