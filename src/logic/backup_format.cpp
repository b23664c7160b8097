/*
 * Reads a backup file in one streaming pass and writes JSON in an indented layout. parse_backup
 * hands the bytes to the JSON library's SAX parser with a BackupReader. The reader keeps a stack
 * of frames, one per open object or array, and checks each key and scalar against static field
 * tables as it arrives. When a record's object closes, the reader turns it into an entry of the
 * BackupFile; any problem is thrown as Unreadable with a dotted location and becomes a validation
 * AppError. PrettyJsonWriter collects output in a buffer, places commas and newlines per
 * container, escapes strings and hands the buffer to its sink in chunks.
 */
#include "logic/backup_format.hpp"

#include <array>
#include <limits>
#include <span>
#include <utility>
#include <variant>

#include "base/date.hpp"
#include "base/utf8.hpp"

namespace brivel {
namespace {

// ---------------------------------------------------------------------------------------------
// The shape of the file.

enum class Shape { kEnvelope, kData, kSettings, kChallenge, kCheckin, kTask };

enum class Type { kText, kInteger, kUnsigned32, kBoolean, kDate, kWord, kObject, kArray };

struct FieldShape {
  std::string_view name;
  Type type;
  bool optional = false;                    // may be absent or null
  std::span<const std::string_view> words;  // kWord: the accepted words
  Shape child = Shape::kEnvelope;           // kObject: its shape; kArray: its elements' shape
};

constexpr std::string_view kPeriodicityWords[] = {"daily", "weekly", "custom"};
constexpr std::string_view kPolicyWords[] = {"mark_missed", "keep_pending"};
constexpr std::string_view kStatusWords[] = {"done", "missed"};
constexpr std::string_view kPriorityWords[] = {"high", "medium", "low"};
constexpr std::string_view kThemeWords[] = {"system", "light", "dark"};

constexpr FieldShape field(std::string_view name, Type type, bool optional = false) {
  return {name, type, optional, {}, Shape::kEnvelope};
}
constexpr FieldShape optional_field(std::string_view name, Type type) {
  return field(name, type, true);
}
constexpr FieldShape word_field(std::string_view name, std::span<const std::string_view> words) {
  return {name, Type::kWord, false, words, Shape::kEnvelope};
}
constexpr FieldShape nested_field(std::string_view name, Type type, Shape child) {
  return {name, type, false, {}, child};
}

// Each table lists a shape's fields in file order, and the enum after it names the same positions.
// BackupReader uses those positions as indices into Frame::slots and in build, so a table and its
// enum must change together.
constexpr FieldShape kEnvelopeFields[] = {
    field("format", Type::kText),
    field("version", Type::kUnsigned32),
    field("exportedAt", Type::kText),
    field("appVersion", Type::kText),
    nested_field("data", Type::kObject, Shape::kData),
};
enum EnvelopeField { kFormat, kVersion, kExportedAt, kAppVersion };

constexpr FieldShape kDataFields[] = {
    nested_field("challenges", Type::kArray, Shape::kChallenge),
    nested_field("checkins", Type::kArray, Shape::kCheckin),
    nested_field("tasks", Type::kArray, Shape::kTask),
    nested_field("settings", Type::kObject, Shape::kSettings),
};

constexpr FieldShape kSettingsFields[] = {
    word_field("theme", kThemeWords),
    field("notificationsEnabled", Type::kBoolean),
    field("reminderTime", Type::kText),
};
enum SettingsField { kTheme, kNotificationsEnabled, kReminderTime };

// Thirteen fields, the most of any table. Frame's slot and seen arrays and the name list in key()
// are sized to this count.
constexpr FieldShape kChallengeFields[] = {
    field("id", Type::kText),
    field("name", Type::kText),
    optional_field("description", Type::kText),
    word_field("periodicity", kPeriodicityWords),
    field("intervalDays", Type::kInteger),
    field("startDate", Type::kDate),
    optional_field("endDate", Type::kDate),
    optional_field("totalPeriods", Type::kInteger),
    optional_field("weeklyTarget", Type::kInteger),
    word_field("missedPolicy", kPolicyWords),
    optional_field("archivedAt", Type::kText),
    field("createdAt", Type::kText),
    field("updatedAt", Type::kText),
};
enum ChallengeField {
  kChId,
  kChName,
  kChDescription,
  kChPeriodicity,
  kChIntervalDays,
  kChStartDate,
  kChEndDate,
  kChTotalPeriods,
  kChWeeklyTarget,
  kChMissedPolicy,
  kChArchivedAt,
  kChCreatedAt,
  kChUpdatedAt
};

constexpr FieldShape kCheckinFields[] = {
    field("id", Type::kInteger),          field("challengeId", Type::kText),
    field("periodIndex", Type::kInteger), field("periodStart", Type::kDate),
    field("periodEnd", Type::kDate),      word_field("status", kStatusWords),
    field("markedAt", Type::kText),       field("markedOn", Type::kDate),
};
enum CheckinField {
  kCkId,
  kCkChallengeId,
  kCkPeriodIndex,
  kCkPeriodStart,
  kCkPeriodEnd,
  kCkStatus,
  kCkMarkedAt,
  kCkMarkedOn
};

constexpr FieldShape kTaskFields[] = {
    field("id", Type::kText),
    field("title", Type::kText),
    optional_field("notes", Type::kText),
    optional_field("dueDate", Type::kDate),
    word_field("priority", kPriorityWords),
    optional_field("completedAt", Type::kText),
    field("createdAt", Type::kText),
    field("updatedAt", Type::kText),
};
enum TaskField {
  kTkId,
  kTkTitle,
  kTkNotes,
  kTkDueDate,
  kTkPriority,
  kTkCompletedAt,
  kTkCreatedAt,
  kTkUpdatedAt
};

// Returns the table that both key matching and the missing-field check in end_object walk.
std::span<const FieldShape> fields_of(Shape shape) {
  switch (shape) {
    case Shape::kEnvelope:
      return kEnvelopeFields;
    case Shape::kData:
      return kDataFields;
    case Shape::kSettings:
      return kSettingsFields;
    case Shape::kChallenge:
      return kChallengeFields;
    case Shape::kCheckin:
      return kCheckinFields;
    case Shape::kTask:
      return kTaskFields;
  }
  return {};
}

std::string_view struct_name(Shape shape) {
  switch (shape) {
    case Shape::kEnvelope:
      return "struct BackupEnvelope";
    case Shape::kData:
      return "struct BackupData";
    case Shape::kSettings:
      return "struct BackupSettings";
    case Shape::kChallenge:
      return "struct BackupChallenge";
    case Shape::kCheckin:
      return "struct BackupCheckin";
    case Shape::kTask:
      return "struct BackupTask";
  }
  return "struct";
}

std::string quoted_list(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view w : words) {
    if (!out.empty()) out += ", ";
    out += '`';
    out += w;
    out += '`';
  }
  return out;
}

// Phrases the expected value as the messages print it. For a word field it lists every accepted
// word, for example "one of `high`, `medium`, `low`".
std::string expectation(const FieldShape& f) {
  switch (f.type) {
    case Type::kText:
      return "a string";
    case Type::kInteger:
      return "i64";
    case Type::kUnsigned32:
      return "u32";
    case Type::kBoolean:
      return "a boolean";
    case Type::kDate:
      return "a date in the form YYYY-MM-DD";
    case Type::kWord:
      return "one of " + quoted_list(f.words);
    case Type::kObject:
      return std::string(struct_name(f.child));
    case Type::kArray:
      return "a sequence";
  }
  return "a value";
}

// ---------------------------------------------------------------------------------------------
// The reader: a SAX handler that checks every event against the shape and fills the records.

// A scalar read for one field; monostate while the key has not appeared.
using Slot = std::variant<std::monostate, std::nullptr_t, bool, std::int64_t, std::string>;

// Thrown inside the reader with the description of the problem; becomes the structure error.
struct Unreadable {
  std::string cause;
};

// At most 60 characters of a text the file supplied, so that a cause stays short whatever the
// file holds. The reader has already checked that the text is UTF-8.
std::string shorten(std::string_view text) {
  // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so the cut falls before the
  // lead byte of the 61st character and never splits a sequence. A text of 61 ASCII letters keeps
  // 60 and gains "…".
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++chars > 60) return std::string(text.substr(0, i)) + "…";
  }
  return std::string(text);
}

std::string describe_string(const std::string& text) {
  // Quotes through the library's dump, so quotes and control characters in the text appear escaped
  // in the message.
  return "string " + Json(shorten(text)).dump();
}

// Implements the library's SAX handler interface: each event method returns true to keep parsing.
// Every error leaves by throwing Unreadable, which stops sax_parse and carries the message out to
// parse_backup.
class BackupReader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // out must outlive the reader, because records are appended to it as each object closes.
  explicit BackupReader(BackupFile& out) : out_(out) {}

  bool null() {
    scalar(nullptr);
    return true;
  }
  bool boolean(bool value) {
    scalar(value);
    return true;
  }
  bool number_integer(number_integer_t value) {
    scalar(static_cast<std::int64_t>(value));
    return true;
  }
  // A value above the int64 maximum cannot be stored in a Slot. For a numeric field it is reported
  // as out of range, and otherwise as the wrong type: 18446744073709551615 as "version" gives
  // "invalid value: integer `18446744073709551615`, expected u32 at version".
  bool number_unsigned(number_unsigned_t value) {
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      const std::string shown = "integer `" + std::to_string(value) + "`";
      const FieldShape* f = expected_scalar(shown);
      if (f->type == Type::kInteger || f->type == Type::kUnsigned32) {
        fail("invalid value: " + shown + ", expected " + expectation(*f), f->name);
      }
      fail("invalid type: " + shown + ", expected " + expectation(*f), f->name);
    }
    scalar(static_cast<std::int64_t>(value));
    return true;
  }
  // No field accepts a fraction, so every float is an error. The message shows the library's own
  // text of the number, shortened; fail never returns, so no return value is needed.
  bool number_float(number_float_t, const string_t& text) {
    const std::string shown = "floating point `" + shorten(text) + "`";
    const FieldShape* f = expected_scalar(shown);
    fail("invalid type: " + shown + ", expected " + expectation(*f), f->name);
  }
  bool string(string_t& value) {
    scalar(std::move(value));
    return true;
  }
  bool binary(binary_t&) { throw Unreadable{"binary values are not JSON"}; }

  // An object at depth 0 is the envelope, and a second top-level object after the envelope has
  // closed is refused. Inside an array each object is one element, counted for location's index.
  // Anywhere else, the pending key must name an object field.
  bool start_object(std::size_t) {
    if (depth_ == 0) {
      if (root_done_) fail("more than one value", {});
      push(Shape::kEnvelope, {}, false);
      return true;
    }
    Frame& top = frames_[depth_ - 1];
    if (top.is_array) {
      ++top.elements;
      push(top.shape, {}, false);
      return true;
    }
    const FieldShape& f = pending_field(top);
    if (f.type != Type::kObject) fail("invalid type: map, expected " + expectation(f), f.name);
    push(f.child, f.name, false);
    return true;
  }

  // Required fields are checked before build, because build reads each required slot with
  // std::get, and an absent key leaves its slot as monostate.
  bool end_object() {
    Frame& frame = frames_[depth_ - 1];
    std::span<const FieldShape> fields = fields_of(frame.shape);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!frame.seen[i] && !fields[i].optional) {
        fail("missing field `" + std::string(fields[i].name) + "`", {});
      }
    }
    build(frame);
    pop();
    return true;
  }

  // Arrays are allowed only as the value of an array field: never at the top level and never
  // directly inside another array.
  bool start_array(std::size_t) {
    if (depth_ == 0) fail("invalid type: sequence, expected struct BackupEnvelope", {});
    Frame& top = frames_[depth_ - 1];
    if (top.is_array)
      fail("invalid type: sequence, expected " + std::string(struct_name(top.shape)), {});
    const FieldShape& f = pending_field(top);
    if (f.type != Type::kArray) fail("invalid type: sequence, expected " + expectation(f), f.name);
    push(f.child, f.name, true);
    return true;
  }

  bool end_array() {
    pop();
    return true;
  }

  // Marks the key as seen and makes it pending, so the next value event knows which field it
  // fills. The search is linear over the shape's table.
  bool key(string_t& name) {
    Frame& frame = frames_[depth_ - 1];
    std::span<const FieldShape> fields = fields_of(frame.shape);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != name) continue;
      if (frame.seen[i]) fail("duplicate field `" + shorten(name) + "`", {});
      frame.seen[i] = true;
      frame.pending = static_cast<int>(i);
      return true;
    }
    std::array<std::string_view, 13> names{};
    for (std::size_t i = 0; i < fields.size(); ++i) names[i] = fields[i].name;
    fail("unknown field `" + shorten(name) + "`, expected one of " +
             quoted_list(std::span(names.data(), fields.size())),
         {});
  }

  // Throws instead of returning false, so the parser's message reaches parse_backup through the
  // same catch as every shape error.
  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    std::string text = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (text.starts_with("[json.exception.")) {
      std::size_t end = text.find("] ");
      if (end != std::string::npos) text.erase(0, end + 2);
    }
    // The library quotes the bytes it read last, which need not be UTF-8.
    throw Unreadable{replace_invalid_utf8(text)};
  }

 private:
  // One open object or array. slots and seen are indexed by a field's position in its shape's
  // table. seen is set as soon as the key is read, so key() can refuse a duplicate before its
  // value arrives.
  struct Frame {
    Shape shape = Shape::kEnvelope;
    bool is_array = false;
    std::string_view name;  // the key this container is the value of
    std::size_t elements = 0;
    int pending = -1;  // the field whose value comes next
    std::array<Slot, 13> slots;
    std::array<bool, 13> seen{};
  };

  void push(Shape shape, std::string_view name, bool is_array) {
    Frame& f = frames_[depth_++];
    f.shape = shape;
    f.is_array = is_array;
    f.name = name;
    f.elements = 0;
    f.pending = -1;
    f.slots.fill(std::monostate{});
    f.seen.fill(false);
  }

  // Closing the envelope sets root_done_, which makes start_object refuse a second top-level
  // object. Closing any other container clears the parent's pending field, so the next value there
  // needs a new key.
  void pop() {
    --depth_;
    if (depth_ == 0) {
      root_done_ = true;
    } else {
      frames_[depth_ - 1].pending = -1;
    }
  }

  // Valid only while a key is pending. In an object frame, the JSON grammar puts a key before
  // every value.
  const FieldShape& pending_field(const Frame& frame) const {
    return fields_of(frame.shape)[static_cast<std::size_t>(frame.pending)];
  }

  // The field a scalar is the value of; a scalar anywhere else is a wrong type.
  const FieldShape* expected_scalar(const std::string& shown) {
    if (depth_ == 0) fail("invalid type: " + shown + ", expected struct BackupEnvelope", {});
    const Frame& top = frames_[depth_ - 1];
    if (top.is_array) {
      fail("invalid type: " + shown + ", expected " + std::string(struct_name(top.shape)), {});
    }
    return &pending_field(top);
  }

  // How an error names a value read from the file.
  static std::string describe(const Slot& value) {
    if (std::holds_alternative<bool>(value)) {
      return std::get<bool>(value) ? "boolean `true`" : "boolean `false`";
    }
    if (std::holds_alternative<std::int64_t>(value)) {
      return "integer `" + std::to_string(std::get<std::int64_t>(value)) + "`";
    }
    if (std::holds_alternative<std::string>(value)) {
      return describe_string(std::get<std::string>(value));
    }
    return "null";
  }

  // Every check runs here as the value arrives, so when the object closes, each filled slot
  // already holds the alternative its field needs.
  void scalar(Slot value) {
    // A scalar at the top level or directly inside an array throws from expected_scalar; past this
    // line, a key is pending.
    if (depth_ == 0 || frames_[depth_ - 1].is_array) expected_scalar(describe(value));
    const FieldShape& f = pending_field(frames_[depth_ - 1]);
    Frame& top = frames_[depth_ - 1];
    const auto shown = [&] { return describe(value); };
    auto wrong = [&] { fail("invalid type: " + shown() + ", expected " + expectation(f), f.name); };
    // null passes only for an optional field. It is stored as nullptr, which take_optional_text
    // and optional_integer turn into nullopt.
    if (std::holds_alternative<std::nullptr_t>(value)) {
      if (!f.optional) wrong();
    } else {
      switch (f.type) {
        case Type::kText:
          if (!std::holds_alternative<std::string>(value)) wrong();
          break;
        case Type::kInteger:
          if (!std::holds_alternative<std::int64_t>(value)) wrong();
          break;
        case Type::kUnsigned32: {
          if (!std::holds_alternative<std::int64_t>(value)) wrong();
          std::int64_t n = std::get<std::int64_t>(value);
          // The range is 0 to 4294967295, so -1 or 4294967296 is an invalid value rather than an
          // invalid type.
          if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) {
            fail("invalid value: " + shown() + ", expected u32", f.name);
          }
          break;
        }
        case Type::kBoolean:
          if (!std::holds_alternative<bool>(value)) wrong();
          break;
        case Type::kDate:
          if (!std::holds_alternative<std::string>(value)) wrong();
          // The slot keeps the string form; parse_date is used only to refuse a text that is not a
          // date.
          if (!parse_date(std::get<std::string>(value))) {
            fail("invalid value: " + shown() + ", expected " + expectation(f), f.name);
          }
          break;
        case Type::kWord: {
          if (!std::holds_alternative<std::string>(value)) wrong();
          const std::string& word = std::get<std::string>(value);
          bool known = false;
          // Each accepted word is compared exactly; an unknown word is reported together with the
          // whole list.
          for (std::string_view w : f.words) known = known || w == word;
          if (!known) {
            fail("unknown variant `" + shorten(word) + "`, expected " + expectation(f), f.name);
          }
          break;
        }
        case Type::kObject:
        case Type::kArray:
          wrong();
      }
    }
    // Stores the value at the pending field's position, then clears pending until the next key.
    top.slots[static_cast<std::size_t>(top.pending)] = std::move(value);
    top.pending = -1;
  }

  // "data.challenges[2].startDate": where the problem is, for the cause.
  std::string location(std::string_view field) const {
    // Walks the open frames from the envelope down. An object frame adds its key unless its parent
    // is an array, and an array frame holding the current element adds [elements - 1]. With data,
    // then challenges holding three elements, then a challenge open, field "startDate" gives
    // "data.challenges[2].startDate".
    std::string out;
    for (std::size_t i = 0; i < depth_; ++i) {
      const Frame& f = frames_[i];
      if (i > 0 && !frames_[i - 1].is_array) {
        if (!out.empty()) out += '.';
        out += f.name;
      }
      if (f.is_array && f.elements > 0 && i + 1 < depth_) {
        out += '[' + std::to_string(f.elements - 1) + ']';
      }
    }
    if (!field.empty()) {
      if (!out.empty()) out += '.';
      out += field;
    }
    return out;
  }

  // Every error goes through here, so each message ends with " at " and the location, unless the
  // problem is at the top level with no field named.
  [[noreturn]] void fail(const std::string& message, std::string_view field) const {
    std::string where = location(field);
    throw Unreadable{where.empty() ? message : message + " at " + where};
  }

  // Slot readers for a frame whose types were checked as the values arrived.
  static std::string take_text(Slot& s) { return std::move(std::get<std::string>(s)); }
  static std::optional<std::string> take_optional_text(Slot& s) {
    if (!std::holds_alternative<std::string>(s)) return std::nullopt;
    return std::move(std::get<std::string>(s));
  }
  static std::int64_t integer(const Slot& s) { return std::get<std::int64_t>(s); }
  static std::optional<std::int64_t> optional_integer(const Slot& s) {
    if (!std::holds_alternative<std::int64_t>(s)) return std::nullopt;
    return std::get<std::int64_t>(s);
  }

  // Turns a closed, fully checked frame into output. The envelope fills the BackupFile header, and
  // each record is appended to its list in file order. Records are built as their own objects
  // close, before the envelope closes.
  void build(Frame& f) {
    auto& s = f.slots;
    switch (f.shape) {
      case Shape::kEnvelope:
        out_.format = take_text(s[kFormat]);
        out_.version = static_cast<std::uint32_t>(integer(s[kVersion]));
        out_.exported_at = take_text(s[kExportedAt]);
        out_.app_version = take_text(s[kAppVersion]);
        break;
      case Shape::kData:
        break;
      case Shape::kSettings:
        out_.settings.theme = take_text(s[kTheme]);
        out_.settings.notifications_enabled = std::get<bool>(s[kNotificationsEnabled]);
        out_.settings.reminder_time = take_text(s[kReminderTime]);
        break;
      case Shape::kChallenge: {
        BackupChallenge c;
        c.id = take_text(s[kChId]);
        c.fields.name = take_text(s[kChName]);
        c.fields.description = take_optional_text(s[kChDescription]);
        // Relies on the word having been matched against kPeriodicityWords when it arrived.
        c.fields.periodicity = *parse_periodicity(std::get<std::string>(s[kChPeriodicity]));
        c.fields.interval_days = integer(s[kChIntervalDays]);
        c.fields.start_date = take_text(s[kChStartDate]);
        c.fields.end_date = take_optional_text(s[kChEndDate]);
        c.fields.total_periods = optional_integer(s[kChTotalPeriods]);
        c.fields.weekly_target = optional_integer(s[kChWeeklyTarget]);
        c.fields.missed_policy = *parse_missed_policy(std::get<std::string>(s[kChMissedPolicy]));
        c.archived_at = take_optional_text(s[kChArchivedAt]);
        c.created_at = take_text(s[kChCreatedAt]);
        c.updated_at = take_text(s[kChUpdatedAt]);
        out_.challenges.push_back(std::move(c));
        break;
      }
      case Shape::kCheckin: {
        BackupCheckin c;
        c.id = integer(s[kCkId]);
        c.challenge_id = take_text(s[kCkChallengeId]);
        c.period_index = integer(s[kCkPeriodIndex]);
        c.period_start = take_text(s[kCkPeriodStart]);
        c.period_end = take_text(s[kCkPeriodEnd]);
        c.status = *parse_period_status(std::get<std::string>(s[kCkStatus]));
        c.marked_at = take_text(s[kCkMarkedAt]);
        c.marked_on = take_text(s[kCkMarkedOn]);
        out_.checkins.push_back(std::move(c));
        break;
      }
      case Shape::kTask: {
        BackupTask t;
        t.id = take_text(s[kTkId]);
        t.title = take_text(s[kTkTitle]);
        t.notes = take_optional_text(s[kTkNotes]);
        t.due_date = take_optional_text(s[kTkDueDate]);
        t.priority = *parse_priority(std::get<std::string>(s[kTkPriority]));
        t.completed_at = take_optional_text(s[kTkCompletedAt]);
        t.created_at = take_text(s[kTkCreatedAt]);
        t.updated_at = take_text(s[kTkUpdatedAt]);
        out_.tasks.push_back(std::move(t));
        break;
      }
    }
  }

  // Filled in place as objects close. On an error, parse_backup throws instead of returning it.
  BackupFile& out_;
  // The deepest structure is envelope, data, an array, a record.
  std::array<Frame, 4> frames_;
  std::size_t depth_ = 0;
  bool root_done_ = false;
};

}  // namespace

// Returns the file only when every event passed the checks. Otherwise it throws a validation
// AppError carrying the structure message and the reader's cause, such as "missing field `name` at
// data.challenges[0]".
BackupFile parse_backup(std::string_view bytes) {
  BackupFile out;
  BackupReader reader(out);
  try {
    Json::sax_parse(bytes.begin(), bytes.end(), &reader);
  } catch (const Unreadable& e) {
    throw AppError::with_cause(ErrorCode::Validation, std::string(kBackupStructureMessage),
                               e.cause);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The writer.

namespace {

constexpr std::size_t kFlushAt = 1 << 16;

}  // namespace

// Indents two spaces per level, so a value inside the data object inside the envelope gets four
// spaces.
void PrettyJsonWriter::newline_indent(std::size_t depth) {
  buffer_ += '\n';
  buffer_.append(2 * depth, ' ');
}

// Places the separator before any value or key. Right after a key, the value stays on the key's
// line, and the top-level value gets nothing. Otherwise a comma goes before every entry but the
// first, and each entry starts on a new line one level deeper than its container.
void PrettyJsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (empty_.empty()) return;  // the top-level value
  if (!empty_.back()) buffer_ += ',';
  empty_.back() = false;
  newline_indent(empty_.size());
}

// Pushes true because the new container has no entries yet; close uses this to print an empty
// container as {} or [].
void PrettyJsonWriter::open(char bracket) {
  before_value();
  buffer_ += bracket;
  empty_.push_back(true);
}

// The closing bracket goes on its own line at the container's indentation, unless nothing was
// written inside it.
void PrettyJsonWriter::close(char bracket) {
  const bool was_empty = empty_.back();
  empty_.pop_back();
  if (!was_empty) newline_indent(empty_.size());
  buffer_ += bracket;
  maybe_flush();
}

void PrettyJsonWriter::begin_object() { open('{'); }
void PrettyJsonWriter::end_object() { close('}'); }
void PrettyJsonWriter::begin_array() { open('['); }
void PrettyJsonWriter::end_array() { close(']'); }

// The repair or refusal comes before before_value, so a refused key leaves both the buffer and the
// comma state untouched.
void PrettyJsonWriter::key(std::string_view name) {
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
  // Only strings and closing brackets flush. Numbers, booleans, nulls and keys just append, so the
  // buffer can pass kFlushAt by a little before the next check.
  maybe_flush();
}

// Returns nullopt for valid UTF-8, so the caller writes the original text without a copy. In
// replace mode it replaces the invalid bytes and counts the text in replaced_texts_; otherwise it
// throws JsonTextError naming the first invalid byte.
std::optional<std::string> PrettyJsonWriter::repaired(std::string_view text) {
  if (is_valid_utf8(text)) return std::nullopt;
  if (invalid_text_ == InvalidText::kReplace) {
    ++replaced_texts_;
    return replace_invalid_utf8(text);
  }
  std::size_t i = 0;
  while (std::size_t n = utf8_sequence_length(text, i)) i += n;
  constexpr char kHex[] = "0123456789ABCDEF";
  // The byte is written as two uppercase hex digits, from its high and low four bits.
  const auto b = static_cast<unsigned char>(text[i]);
  throw JsonTextError("invalid UTF-8 byte at index " + std::to_string(i) + ": 0x" + kHex[b >> 4] +
                      kHex[b & 0xF]);
}

void PrettyJsonWriter::quoted(std::string_view text) {
  buffer_ += '"';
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

// Writes whatever is buffered and then empties the buffer; an empty buffer writes nothing. Output
// shorter than kFlushAt stays buffered until finish is called.
void PrettyJsonWriter::finish() {
  if (buffer_.empty()) return;
  sink_.write(buffer_);
  buffer_.clear();
}

}  // namespace brivel
