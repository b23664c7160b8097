#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brivel {

// JSON whose key order is part of the contract with the front end.
using Json = nlohmann::ordered_json;

// Kinds of failure, in the order the front end knows them.
enum class ErrorCode { Validation, NotFound, Conflict, Db, Io, Unsupported };

// The JSON word of a code ("validation", "not_found", ...).
std::string_view code_word(ErrorCode code);

// The variant name of a code ("Validation", "NotFound", ...), used by the debugging form.
std::string_view code_variant(ErrorCode code);

// The one error type of the backend. It is thrown inside and turned into its JSON form at every
// boundary (router, background loops). The display form (`what`) is the message alone.
class AppError : public std::exception {
 public:
  AppError(ErrorCode code, std::string message, std::optional<Json> details = std::nullopt);

  // code Validation, details {"field": field}.
  static AppError validation_field(std::string_view field, std::string message);
  // details {"cause": cause}; the backup import's structure error.
  static AppError with_cause(ErrorCode code, std::string message, std::string cause);
  static AppError not_found(std::string message);
  static AppError db(std::string message);
  static AppError io(std::string message);
  // The database lock was poisoned by an earlier failure.
  static AppError database_unavailable();

  ErrorCode code() const noexcept { return code_; }
  const std::string& message() const noexcept { return message_; }
  const std::optional<Json>& details() const noexcept { return details_; }

  const char* what() const noexcept override { return message_.c_str(); }

  // {"code", "message"[, "details"]}: no details key at all when there are none.
  Json to_json() const;
  // AppError { code: NotFound, message: "...", details: None }
  std::string debug_string() const;

  friend bool operator==(const AppError&, const AppError&) = default;

 private:
  ErrorCode code_;
  std::string message_;
  std::optional<Json> details_;
};

inline constexpr std::string_view kDatabaseUnavailable =
    "La base de datos no está disponible en este momento.";

}  // namespace brivel
