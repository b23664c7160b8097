// Writing JSON in pieces, as the backup file lays it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brivel {

// Where the writer's bytes go. `write` throws when they cannot be stored.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

// A string that JSON cannot carry (it is not valid UTF-8).
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the writer does with text that is not valid UTF-8: refuse it (an export writes the data
// as it is or not at all), or write it with each invalid byte replaced by U+FFFD (the safety copy
// of an import, which must be written whatever the stored bytes are).
enum class InvalidText { Refuse, Replace };

// Writes JSON in the backup layout, in pieces, so that a large file never exists as one string:
// two spaces of indentation per level, every key and array element on its own line, ": " after
// a key, "," after every element but the last, empty containers as {} and []. Strings are
// written as UTF-8 with the escapes \" \\ \b \f \n \r \t and \u00XX for the other control
// characters. The caller keeps the nesting well formed; `finish` hands the last bytes to the sink.
class PrettyJsonWriter {
 public:
  explicit PrettyJsonWriter(ByteSink& sink, InvalidText invalid_text = InvalidText::Refuse)
      : sink_(sink), invalid_text_(invalid_text) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  // Text that is not valid UTF-8: under Refuse, JsonTextError and nothing of it is written;
  // under Replace, written repaired and counted. Keys likewise.
  void string(std::string_view text);
  void integer(std::int64_t value);
  void boolean(bool value);
  void null();
  void optional_string(const std::optional<std::string>& text);
  void optional_integer(const std::optional<std::int64_t>& value);

  // Hands every buffered byte to the sink.
  void finish();

  // How many strings and keys were written repaired.
  std::int64_t replaced_texts() const { return replaced_texts_; }

 private:
  // None when `text` is valid as it is; else its repair, or JsonTextError (see `string`).
  std::optional<std::string> repaired(std::string_view text);
  void quoted(std::string_view text);
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void newline_indent(std::size_t depth);
  void maybe_flush();

  ByteSink& sink_;
  const InvalidText invalid_text_;
  std::int64_t replaced_texts_ = 0;
  std::string buffer_;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  bool after_key_ = false;
};

}  // namespace brivel
