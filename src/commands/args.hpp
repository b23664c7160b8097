#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/app_error.hpp"

namespace brivel {

// An argument that could not be decoded. The caller receives `what()` as plain text, not as an
// AppError, and the command never runs.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "integer `5`", "string \"x\"", "null", ...: how a decoding message names a value.
std::string describe_json(const Json& value);

// Decodes one JSON value as T (std::string, bool, std::int64_t, double, Json); throws DecodeError
// with "invalid type: ..., expected ..." on a wrong type. Integers must be exact: 1.0 is not one;
// an integer beyond the signed 64-bit range is "invalid value: integer `N`, expected i64".
template <class T>
T decode_value(const Json& value);

// Reads the fields of one input object (a Dto). Unknown keys are ignored unless `deny_unknown`
// is called.
class ObjectReader {
 public:
  // Throws DecodeError unless `value` is an object; `what` names the expected record.
  ObjectReader(const Json& value, std::string_view what);

  // Missing or null: "missing field `key`" (null: "invalid type: null, ...").
  template <class T>
  T required(std::string_view key) const {
    const Json* v = find(key);
    if (v == nullptr) throw DecodeError("missing field `" + std::string(key) + "`");
    return decode_value<T>(*v);
  }

  // Absent or null: none.
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const Json* v = find(key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return decode_value<T>(*v);
  }

  // For fields where absent and null differ: absent gives none, null gives a present empty value.
  template <class T>
  std::optional<std::optional<T>> nullable(std::string_view key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (v->is_null()) return std::optional<T>();
    return std::optional<T>(decode_value<T>(*v));
  }

  // Refuses keys other than `known`: "unknown field `x`, expected one of `a`, `b`".
  void deny_unknown(std::initializer_list<std::string_view> known) const;

  const Json* find(std::string_view key) const;

 private:
  const Json& object_;
};

// The top-level arguments of one command call. Every failure starts with the reader's message and
// then names the argument and command: "missing field `id` (command `get_challenge`)",
// "missing field `title` (argument `input` of command `create_task`)".
class Args {
 public:
  Args(std::string_view command, const Json& args);

  template <class T>
  T required(std::string_view key) const {
    return decode(key, [](const Json& v) { return decode_value<T>(v); });
  }

  // Absent or null: none.
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const Json* v = find(key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return required<T>(key);
  }

  // Decodes a required argument with `decoder(const Json&)`, adding the context to its errors.
  template <class F>
  auto decode(std::string_view key, F decoder) const -> decltype(decoder(std::declval<Json>())) {
    const Json* v = find(key);
    if (v == nullptr) {
      throw DecodeError("missing field `" + std::string(key) + "` (command `" +
                        std::string(command_) + "`)");
    }
    try {
      return decoder(*v);
    } catch (const DecodeError& e) {
      fail(key, e.what());
    } catch (const Json::exception& e) {
      fail(key, e.what());
    }
  }

  const Json* find(std::string_view key) const;

  [[noreturn]] void fail(std::string_view key, std::string_view reason) const;

 private:
  std::string_view command_;
  const Json* object_;
};

}  // namespace brivel

namespace brivel {

// The most a call's argument text may hold, so that no caller can make a shell build a huge or
// deeply nested value. The size is above anything a command needs: a task's notes and a
// challenge's description have no limit of their own, but a backup, which has to hold them, may
// not exceed 20 MiB. The depth is far above the three levels the deepest arguments use.
inline constexpr std::size_t kMaxArgumentBytes = 16 << 20;
inline constexpr int kMaxArgumentDepth = 64;  // nested objects and arrays

// The DecodeError of a text longer than kMaxArgumentBytes.
DecodeError argument_text_too_long();

// Parses the JSON text of a call's arguments. Every failure is a DecodeError, whatever the JSON
// library says: a syntax error or a number beyond the double range ("invalid JSON arguments: " and
// the library's text, with invalid UTF-8 replaced), a text longer than kMaxArgumentBytes or
// nested deeper than kMaxArgumentDepth, or a key given twice in one object ("duplicate field
// `x`", found with one hash lookup per key).
Json parse_arguments(std::string_view text);

// The same parse without the depth limit, for a text whose deep members nobody reads (a script
// message of the window's bridge, whose unknown keys are ignored): the size limit and the repeated
// keys still apply, and the parse is one pass all the same.
Json parse_message(std::string_view text);

}  // namespace brivel

namespace brivel {

// Decodes a string that must be one of `words`, the word table of E (or its first entries): the
// value whose word it is. Anything else fails decoding with "unknown variant `x`, expected one of
// `a`, `b`".
template <class E>
E decode_word(const Json& value, std::span<const std::string_view> words) {
  std::string text = decode_value<std::string>(value);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == text) return static_cast<E>(i);
  }
  std::string expected;
  for (std::string_view w : words) {
    if (!expected.empty()) expected += ", ";
    expected += "`" + std::string(w) + "`";
  }
  throw DecodeError("unknown variant `" + text + "`, expected one of " + expected);
}

}  // namespace brivel
