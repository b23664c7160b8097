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

namespace {

// Builds the value of an argument text as the parser reads it, in one pass: each object's keys
// go into a hash set (a repeated one is remembered for the caller to refuse) and its members are
// appended in text order, so neither an insert nor the end of a container scans what is already
// there. The key order of the text is kept, as in any Json.
class ArgumentBuilder {
 public:
  using string_t = Json::string_t;

  explicit ArgumentBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

  using binary_t = Json::binary_t;

  Json take() { return std::move(root_); }
  const std::string& duplicate() const { return duplicate_; }

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(Json::number_integer_t value) { return place(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
  bool number_float(Json::number_float_t value, const string_t&) { return place(value); }
  bool string(string_t& value) { return place(std::move(value)); }
  bool binary(binary_t& value) { return place(Json::binary(std::move(value))); }

  bool start_object(std::size_t) {
    open(Json::object());
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& key) {
    if (!keys_.back().insert(key).second && duplicate_.empty()) duplicate_ = key;
    // Appended without the object's own search for the key: a repeated key fails the parse.
    auto& members = open_.back()->get_ref<Json::object_t&>();
    members.emplace_back(std::move(key), nullptr);
    slot_ = &members.back().second;
    return true;
  }
  bool end_object() {
    keys_.pop_back();
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open(Json::array());
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }

  // Syntax errors, and numbers beyond the double range ("number overflow"), as the library's own
  // exception.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  // Where the next value goes: the member named by the last key, the end of the innermost array,
  // or the root.
  Json& next_slot() {
    if (open_.empty()) return root_;
    if (open_.back()->is_array()) return open_.back()->get_ref<Json::array_t&>().emplace_back();
    return *slot_;
  }
  template <class V>
  bool place(V&& value) {
    next_slot() = Json(std::forward<V>(value));
    return true;
  }
  void open(Json container) {
    // Refused while parsing, before a deep value exists that copying or writing would recurse
    // through.
    if (open_.size() >= max_depth_) {
      throw DecodeError(
          fmt::format("invalid JSON arguments: nested deeper than {} levels", kMaxArgumentDepth));
    }
    Json& slot = next_slot();
    slot = std::move(container);
    open_.push_back(&slot);
  }

  const std::size_t max_depth_;
  Json root_;
  std::vector<Json*> open_;  // the open containers, innermost last; stable, as nothing
                             // is added to a container once one inside it is open
  std::vector<std::unordered_set<std::string>> keys_;  // keys of each open object
  Json* slot_ = nullptr;                               // the member the last key made
  std::string duplicate_;
};

Json parse_text(std::string_view text, std::size_t max_depth) {
  if (text.size() > kMaxArgumentBytes) throw argument_text_too_long();
  ArgumentBuilder builder(max_depth);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {
    // The library quotes the bytes it read last, which need not be UTF-8.
    throw DecodeError("invalid JSON arguments: " + replace_invalid_utf8(e.what()));
  }
  if (!builder.duplicate().empty()) {
    throw DecodeError("duplicate field `" + builder.duplicate() + "`");
  }
  return builder.take();
}

}  // namespace

Json parse_arguments(std::string_view text) {
  return parse_text(text, static_cast<std::size_t>(kMaxArgumentDepth));
}

Json parse_message(std::string_view text) {
  return parse_text(text, std::numeric_limits<std::size_t>::max());
}

}  // namespace brivel
