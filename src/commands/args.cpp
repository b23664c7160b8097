#include "commands/args.hpp"

#include <limits>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "base/json_text.hpp"
#include "base/utf8.hpp"

namespace brivel {

std::string describe_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", json_text(value));
    case Json::value_t::string:
      return fmt::format("string {}", json_text(value));
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

namespace {

[[noreturn]] void wrong_type(const Json& value, std::string_view expected) {
  throw DecodeError(fmt::format("invalid type: {}, expected {}", describe_json(value), expected));
}

}  // namespace

template <>
std::string decode_value<std::string>(const Json& value) {
  if (!value.is_string()) wrong_type(value, "a string");
  return value.get<std::string>();
}

template <>
bool decode_value<bool>(const Json& value) {
  if (!value.is_boolean()) wrong_type(value, "a boolean");
  return value.get<bool>();
}

template <>
std::int64_t decode_value<std::int64_t>(const Json& value) {
  // The reader stores every non-negative integer as unsigned, and is_number_integer holds for
  // those too: an unsigned one above the signed maximum must not wrap.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw DecodeError(fmt::format("invalid value: {}, expected i64", describe_json(value)));
    }
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  wrong_type(value, "i64");
}

template <>
double decode_value<double>(const Json& value) {
  if (!value.is_number()) wrong_type(value, "f64");
  return value.get<double>();
}

template <>
Json decode_value<Json>(const Json& value) {
  return value;
}

ObjectReader::ObjectReader(const Json& value, std::string_view what) : object_(value) {
  if (!value.is_object()) wrong_type(value, std::string("struct ") + std::string(what));
}

const Json* ObjectReader::find(std::string_view key) const {
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

void ObjectReader::deny_unknown(std::initializer_list<std::string_view> known) const {
  for (const auto& [key, value] : object_.items()) {
    bool ok = false;
    for (std::string_view k : known) ok = ok || key == k;
    if (ok) continue;
    std::string expected;
    for (std::string_view k : known) {
      if (!expected.empty()) expected += ", ";
      expected += fmt::format("`{}`", k);
    }
    throw DecodeError(fmt::format("unknown field `{}`, expected one of {}", key, expected));
  }
}

namespace {
const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}
}  // namespace

Args::Args(std::string_view command, const Json& args)
    : command_(command), object_(args.is_object() ? &args : &empty_object()) {
  if (!args.is_object() && !args.is_null()) {
    throw DecodeError(fmt::format("invalid args for command `{}`: {}, expected a map", command,
                                  describe_json(args)));
  }
}

const Json* Args::find(std::string_view key) const {
  auto it = object_->find(key);
  return it == object_->end() ? nullptr : &*it;
}

void Args::fail(std::string_view key, std::string_view reason) const {
  throw DecodeError(fmt::format("{} (argument `{}` of command `{}`)", reason, key, command_));
}

}  // namespace brivel

namespace brivel {

DecodeError argument_text_too_long() {
  return DecodeError(
      fmt::format("invalid JSON arguments: longer than {} bytes", kMaxArgumentBytes));
}

Json parse_arguments(std::string_view text) {
  if (text.size() > kMaxArgumentBytes) throw argument_text_too_long();
  std::vector<std::unordered_set<std::string>> seen;  // keys of each open object, innermost last
  std::string duplicate;
  // `depth` counts the containers around the value the event is about.
  auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // Refused while parsing, before a deep value exists that copying or writing would
        // recurse through.
        if (depth >= kMaxArgumentDepth) {
          throw DecodeError(fmt::format("invalid JSON arguments: nested deeper than {} levels",
                                        kMaxArgumentDepth));
        }
        if (event == Json::parse_event_t::object_start) seen.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!seen.empty()) seen.pop_back();
        break;
      case Json::parse_event_t::key: {
        auto key = parsed.get<std::string>();
        if (!seen.back().insert(key).second && duplicate.empty()) duplicate = std::move(key);
        break;
      }
      default:
        break;
    }
    return true;
  };
  Json out;
  try {
    out = Json::parse(text.begin(), text.end(), callback);
  } catch (const Json::exception& e) {
    // Syntax errors, and numbers beyond the double range ("number overflow"). The library quotes
    // the bytes it read last, which need not be UTF-8.
    throw DecodeError("invalid JSON arguments: " + replace_invalid_utf8(e.what()));
  }
  if (!duplicate.empty()) throw DecodeError("duplicate field `" + duplicate + "`");
  return out;
}

}  // namespace brivel
