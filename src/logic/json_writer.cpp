/*
 * Builds pretty-printed JSON in a string buffer and hands it to the sink in chunks. Every value
 * call first runs before_value, which writes the comma, newline and indent that its container
 * needs. open and close keep one flag per open container that says whether anything was written in
 * it yet, and after_key_ keeps the value after a key on the key's line. The buffer goes to the
 * sink once it reaches kFlushAt, checked after strings and closing brackets, and again at finish.
 */
#include "logic/json_writer.hpp"

#include <string>

#include "base/utf8.hpp"

namespace brivel {
namespace {

// The threshold is checked only after a string or a closed container, so the buffer can pass it by
// up to one value before it is flushed.
constexpr std::size_t kFlushAt = 1 << 16;

}  // namespace

void PrettyJsonWriter::newline_indent(std::size_t depth) {
  buffer_ += '\n';
  buffer_.append(2 * depth, ' ');
}

void PrettyJsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (empty_.empty()) return;  // the top-level value
  // The first element of a container gets no comma. For example, the second key of a top-level
  // object gets ",", a newline and two spaces (depth 1).
  if (!empty_.back()) buffer_ += ',';
  empty_.back() = false;
  newline_indent(empty_.size());
}

void PrettyJsonWriter::open(char bracket) {
  before_value();
  buffer_ += bracket;
  empty_.push_back(true);
}

void PrettyJsonWriter::close(char bracket) {
  const bool was_empty = empty_.back();
  empty_.pop_back();
  // An empty container closes on its own line, so it reads {} or [].
  if (!was_empty) newline_indent(empty_.size());
  buffer_ += bracket;
  maybe_flush();
}

void PrettyJsonWriter::begin_object() { open('{'); }
void PrettyJsonWriter::end_object() { close('}'); }
void PrettyJsonWriter::begin_array() { open('['); }
void PrettyJsonWriter::end_array() { close(']'); }

void PrettyJsonWriter::key(std::string_view name) {
  // The key is repaired before before_value runs, so a JsonTextError leaves no comma or indent in
  // the buffer.
  const std::optional<std::string> text = repaired(name);
  before_value();
  quoted(text ? *text : name);
  buffer_ += ": ";
  after_key_ = true;
}

void PrettyJsonWriter::string(std::string_view text) {
  const std::optional<std::string> valid = repaired(text);
  before_value();
  quoted(valid ? *valid : text);
  maybe_flush();
}

std::optional<std::string> PrettyJsonWriter::repaired(std::string_view text) {
  if (is_valid_utf8(text)) return std::nullopt;
  if (invalid_text_ == InvalidText::Replace) {
    ++replaced_texts_;
    return replace_invalid_utf8(text);
  }
  // This steps over whole valid sequences until the first byte that begins none. The error then
  // names that byte's index.
  std::size_t i = 0;
  while (std::size_t n = utf8_sequence_length(text, i)) i += n;
  constexpr char kHex[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(text[i]);
  throw JsonTextError("invalid UTF-8 byte at index " + std::to_string(i) + ": 0x" + kHex[b >> 4] +
                      kHex[b & 0xF]);
}

void PrettyJsonWriter::quoted(std::string_view text) {
  buffer_ += '"';
  // Bytes of 0x20 and above, other than quote and backslash, are copied in runs; this includes
  // every byte of a multi-byte sequence. For example, a"b copies a, writes the escaped quote, and
  // copies b after the loop.
  std::size_t plain = 0;  // start of the run of bytes that need no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    buffer_.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"':
        buffer_ += "\\\"";
        break;
      case '\\':
        buffer_ += "\\\\";
        break;
      case '\b':
        buffer_ += "\\b";
        break;
      case '\f':
        buffer_ += "\\f";
        break;
      case '\n':
        buffer_ += "\\n";
        break;
      case '\r':
        buffer_ += "\\r";
        break;
      case '\t':
        buffer_ += "\\t";
        break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        buffer_ += "\\u00";
        buffer_ += kHex[c >> 4];
        buffer_ += kHex[c & 0xF];
      }
    }
  }
  buffer_.append(text.substr(plain));
  buffer_ += '"';
}

void PrettyJsonWriter::integer(std::int64_t value) {
  before_value();
  buffer_ += std::to_string(value);
}

void PrettyJsonWriter::boolean(bool value) {
  before_value();
  buffer_ += value ? "true" : "false";
}

void PrettyJsonWriter::null() {
  before_value();
  buffer_ += "null";
}

void PrettyJsonWriter::optional_string(const std::optional<std::string>& text) {
  if (text) {
    string(*text);
  } else {
    null();
  }
}

void PrettyJsonWriter::optional_integer(const std::optional<std::int64_t>& value) {
  if (value) {
    integer(*value);
  } else {
    null();
  }
}

void PrettyJsonWriter::maybe_flush() {
  if (buffer_.size() >= kFlushAt) finish();
}

void PrettyJsonWriter::finish() {
  // When nothing is buffered, the sink is not called.
  if (buffer_.empty()) return;
  sink_.write(buffer_);
  buffer_.clear();
}

}  // namespace brivel
