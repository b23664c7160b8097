/*
 * Maps each ErrorCode to the word the front end reads and to the variant name the debug form
 * prints. It builds AppError values whose optional details hold a one-key object. It also renders
 * an error either as ordered JSON for the front end or as a debug string.
 */
#include "base/app_error.hpp"

#include <utility>

#include "base/json_text.hpp"

namespace brivel {

std::string_view code_word(ErrorCode code) {
  switch (code) {
    case ErrorCode::Validation:
      return "validation";
    case ErrorCode::NotFound:
      return "not_found";
    case ErrorCode::Conflict:
      return "conflict";
    case ErrorCode::Db:
      return "db";
    case ErrorCode::Io:
      return "io";
    case ErrorCode::Unsupported:
      return "unsupported";
  }
  // Reached only for a value outside the six named enumerators, which falls back to "db".
  return "db";
}

std::string_view code_variant(ErrorCode code) {
  switch (code) {
    case ErrorCode::Validation:
      return "Validation";
    case ErrorCode::NotFound:
      return "NotFound";
    case ErrorCode::Conflict:
      return "Conflict";
    case ErrorCode::Db:
      return "Db";
    case ErrorCode::Io:
      return "Io";
    case ErrorCode::Unsupported:
      return "Unsupported";
  }
  // Same fallback as code_word, here giving "Db".
  return "Db";
}

AppError::AppError(ErrorCode code, std::string message, std::optional<Json> details)
    : code_(code), message_(std::move(message)), details_(std::move(details)) {}

AppError AppError::validation_field(std::string_view field, std::string message) {
  Json details = Json::object();
  details["field"] = field;
  // The details hold exactly one key, "field", naming the input that failed.
  return {ErrorCode::Validation, std::move(message), std::move(details)};
}

AppError AppError::with_cause(ErrorCode code, std::string message, std::string cause) {
  Json details = Json::object();
  details["cause"] = std::move(cause);
  return {code, std::move(message), std::move(details)};
}

AppError AppError::not_found(std::string message) {
  return {ErrorCode::NotFound, std::move(message)};
}

AppError AppError::db(std::string message) { return {ErrorCode::Db, std::move(message)}; }

AppError AppError::io(std::string message) { return {ErrorCode::Io, std::move(message)}; }

AppError AppError::database_unavailable() {
  // The message is the fixed constant from the header, copied into an owned string.
  return {ErrorCode::Db, std::string(kDatabaseUnavailable)};
}

Json AppError::to_json() const {
  Json out = Json::object();
  out["code"] = code_word(code_);
  out["message"] = message_;
  // When details are empty the key is left out entirely rather than written as null.
  if (details_) out["details"] = *details_;
  return out;
}

std::string AppError::debug_string() const {
  std::string out = "AppError { code: ";
  out += code_variant(code_);
  out += ", message: ";
  // The message is written as the JSON text of a string value, so an error NotFound "x" prints as
  // AppError { code: NotFound, message: "x", details: None }.
  out += json_text(Json(message_));
  out += ", details: ";
  out += details_ ? "Some(" + json_text(*details_) + ")" : std::string("None");
  out += " }";
  return out;
}

}  // namespace brivel
