// The backup file: its records, the strict reader of its bytes and the pretty writer of its layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"
#include "logic/challenge_rules.hpp"
#include "logic/period.hpp"
#include "logic/urgency.hpp"

namespace brivel {

// One challenge of a backup (`BackupChallenge`); dates are canonical YYYY-MM-DD text, timestamps
// the text exactly as the file has it.
struct BackupChallenge {
  std::string id;
  ChallengeFields fields;
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;
};

// One check-in of a backup (`BackupCheckin`).
struct BackupCheckin {
  std::int64_t id = 0;
  std::string challenge_id;
  std::int64_t period_index = 0;
  std::string period_start;
  std::string period_end;
  PeriodStatus status = PeriodStatus::kDone;  // done or missed
  std::string marked_at;
  std::string marked_on;
};

// One task of a backup (`BackupTask`).
struct BackupTask {
  std::string id;
  std::string title;
  std::optional<std::string> notes;
  std::optional<std::string> due_date;
  Priority priority = Priority::kMedium;
  std::optional<std::string> completed_at;
  std::string created_at;
  std::string updated_at;
};

// The three preferences a backup carries (`BackupSettings`).
struct BackupSettings {
  std::string theme;  // "system", "light" or "dark"
  bool notifications_enabled = false;
  std::string reminder_time;  // not yet checked for its HH:MM form
};

// A whole backup file (`BackupEnvelope` with its `BackupData`).
struct BackupFile {
  std::string format;
  std::uint32_t version = 0;
  std::string exported_at;
  std::string app_version;
  std::vector<BackupChallenge> challenges;
  std::vector<BackupCheckin> checkins;
  std::vector<BackupTask> tasks;
  BackupSettings settings;
};

inline constexpr std::string_view kBackupStructureMessage =
    "El archivo de copia no contiene JSON válido o no tiene la estructura esperada.";

// Reads the bytes of a backup file: exactly one JSON value with nothing but white space after it,
// in the structure of the file. Every object refuses keys it does not list and keys given twice;
// required keys must be present and not null; optional keys may be absent or null; integers must
// be exact and within range; enumeration words and dates (real calendar dates, YYYY-MM-DD) must
// be valid. Any layout is accepted. The first problem found is thrown as the validation error
// kBackupStructureMessage with details {"cause": a description of the problem and where it is}.
// Throws nothing else.
BackupFile parse_backup(std::string_view bytes);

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
enum class InvalidText { kRefuse, kReplace };

// Writes JSON in the backup layout, in pieces, so that a large file never exists as one string:
// two spaces of indentation per level, every key and array element on its own line, ": " after
// a key, "," after every element but the last, empty containers as {} and []. Strings are
// written as UTF-8 with the escapes \" \\ \b \f \n \r \t and \u00XX for the other control
// characters. The caller keeps the nesting well formed; `finish` hands the last bytes to the sink.
class PrettyJsonWriter {
 public:
  explicit PrettyJsonWriter(ByteSink& sink, InvalidText invalid_text = InvalidText::kRefuse)
      : sink_(sink), invalid_text_(invalid_text) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  // Text that is not valid UTF-8: under kRefuse, JsonTextError and nothing of it is written;
  // under kReplace, written repaired and counted. Keys likewise.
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
