/*
 * Turns the bytes of a backup file into a BackupFile by walking them twice with the JSON library's
 * SAX interface. envelope_version runs first and follows the events only as far as the envelope's
 * `version` value, because the field tables of the data objects depend on the version and a file
 * may put `data` first. BackupReader then checks every event against those tables. It keeps a
 * stack of frames (envelope, data, an array, a record) whose slots collect each field's scalar,
 * and when an object closes it confirms the required keys and builds that record into the output.
 * The first problem is thrown as Unreadable with a path to its place, and parse_backup turns that
 * into the validation error.
 */
#include "logic/backup_reader.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "base/app_error.hpp"
#include "base/date.hpp"
#include "base/utf8.hpp"

namespace brivel {
namespace {

using namespace backup_keys;
using namespace backup_shape;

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
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) belong to the character before them and are not counted, so
    // the cut at i always lands on the lead byte of the 61st character and never splits one. For
    // example, 61 ASCII letters give the first 60 plus an ellipsis, while exactly 60 come back
    // unchanged.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++chars > 60) return std::string(text.substr(0, i)) + "…";
  }
  return std::string(text);
}

std::string describe_string(const std::string& text) {
  // Dumping through Json quotes the shortened text and escapes it, so a quote or control character
  // from the file shows escaped in the cause.
  return "string " + Json(shorten(text)).dump();
}

// Provides the callbacks Json::sax_parse calls. Each one returns true to go on, and every problem
// leaves by throwing Unreadable through fail. Objects and arrays push and pop frames, a key
// chooses the pending field of the top frame, a scalar is checked against that field and stored in
// its slot, and end_object builds a record from the slots.
class BackupReader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // version selects the field tables for every frame through fields_of, so it must be known before
  // the first event; out receives each record as its object closes.
  BackupReader(BackupFile& out, std::uint32_t version) : out_(out), version_(version) {}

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
  bool number_unsigned(number_unsigned_t value) {
    // A value above the largest int64 cannot be held in a Slot. For an integer field it is
    // reported as an out-of-range value; for any other field it is reported as a wrong type, with
    // the same wording the other checks use.
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      const std::string shown = "integer `" + std::to_string(value) + "`";
      const FieldShape* f = expected_scalar(shown);
      if (f->type == Type::Integer || f->type == Type::Unsigned32) {
        fail("invalid value: " + shown + ", expected " + expectation(*f), f->name);
      }
      fail("invalid type: " + shown + ", expected " + expectation(*f), f->name);
    }
    scalar(static_cast<std::int64_t>(value));
    return true;
  }
  // Every numeric field takes exact integers, so any floating point number, 1.0 included, is a
  // wrong type. It is described by its text as the file wrote it.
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

  // At depth zero, only the first value may open as the envelope. Inside an array, each object is
  // a new element and takes the array's record shape. Inside an object, it must be the value of a
  // key declared Object, and it takes that key's child shape.
  bool start_object(std::size_t) {
    if (depth_ == 0) {
      if (root_done_) fail("more than one value", {});
      push(Shape::Envelope, {}, false);
      return true;
    }
    Frame& top = frames_[depth_ - 1];
    if (top.is_array) {
      // elements counts the objects begun in this array; location reports elements minus one as
      // the index of the current one.
      ++top.elements;
      push(top.shape, {}, false);
      return true;
    }
    const FieldShape& f = pending_field(top);
    if (f.type != Type::Object) fail("invalid type: map, expected " + expectation(f), f.name);
    push(f.child, f.name, false);
    return true;
  }

  // Goes through the table in order, so the first missing required field in table order is the one
  // reported. A key whose value was null still counts as seen, because scalar already refused null
  // for required fields.
  bool end_object() {
    Frame& frame = frames_[depth_ - 1];
    std::span<const FieldShape> fields = fields_of(frame.shape, version_);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!frame.seen[i] && !fields[i].optional) {
        fail("missing field `" + std::string(fields[i].name) + "`", {});
      }
    }
    build(frame);
    pop();
    return true;
  }

  // Arrays appear only as values of keys declared Array; an array at the top or directly inside
  // another array is a wrong type. The new array frame carries the record shape that start_object
  // hands to each element.
  bool start_array(std::size_t) {
    if (depth_ == 0) fail("invalid type: sequence, expected struct BackupEnvelope", {});
    Frame& top = frames_[depth_ - 1];
    if (top.is_array)
      fail("invalid type: sequence, expected " + std::string(struct_name(top.shape)), {});
    const FieldShape& f = pending_field(top);
    if (f.type != Type::Array) fail("invalid type: sequence, expected " + expectation(f), f.name);
    push(f.child, f.name, true);
    return true;
  }

  bool end_array() {
    pop();
    return true;
  }

  // Looks the key up in the table for the frame's shape and version. seen refuses a repeat even
  // when the first value was null, and pending records which slot the next value fills. An unknown
  // key lists the expected keys in the cause.
  bool key(string_t& name) {
    Frame& frame = frames_[depth_ - 1];
    std::span<const FieldShape> fields = fields_of(frame.shape, version_);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != name) continue;
      if (frame.seen[i]) fail("duplicate field `" + shorten(name) + "`", {});
      frame.seen[i] = true;
      frame.pending = static_cast<int>(i);
      return true;
    }
    fail(
        "unknown field `" + shorten(name) + "`, expected one of " + key_list(frame.shape, version_),
        {});
  }

  // Syntax errors reported by the library arrive here; the library's message becomes the cause.
  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    std::string text = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (text.starts_with("[json.exception.")) {
      // erase(0, end + 2) removes everything up to and including the closing bracket and the space
      // after it.
      std::size_t end = text.find("] ");
      if (end != std::string::npos) text.erase(0, end + 2);
    }
    // The library quotes the bytes it read last, which need not be UTF-8.
    throw Unreadable{replace_invalid_utf8(text)};
  }

 private:
  // One open container. Object frames use slots and seen, indexed by each field's position in its
  // shape's table, while array frames use elements.
  struct Frame {
    Shape shape = Shape::Envelope;
    bool is_array = false;
    std::string_view name;  // the key this container is the value of
    std::size_t elements = 0;
    int pending = -1;  // the field whose value comes next
    std::array<Slot, kMostFields> slots;
    std::array<bool, kMostFields> seen{};
  };

  // Frames are reused by depth, so every member is reset; otherwise the slots and seen flags of an
  // earlier record at the same depth would carry over.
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

  // Closing the root marks the file's value as done. Otherwise the parent's pending field is
  // cleared, since the container that just closed was that field's value.
  void pop() {
    --depth_;
    if (depth_ == 0) {
      root_done_ = true;
    } else {
      frames_[depth_ - 1].pending = -1;
    }
  }

  // Called only for object frames. There the library delivers a key before every value, so pending
  // is set.
  const FieldShape& pending_field(const Frame& frame) const {
    return fields_of(frame.shape, version_)[static_cast<std::size_t>(frame.pending)];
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

  void scalar(Slot value) {
    // A scalar at the top level or inside an array makes expected_scalar throw. Past this line the
    // top frame is an object with a pending field.
    if (depth_ == 0 || frames_[depth_ - 1].is_array) expected_scalar(describe(value));
    const FieldShape& f = pending_field(frames_[depth_ - 1]);
    Frame& top = frames_[depth_ - 1];
    // The description is only built when a failure needs it.
    const auto shown = [&] { return describe(value); };
    auto wrong = [&] { fail("invalid type: " + shown() + ", expected " + expectation(f), f.name); };
    // Null passes only for optional fields and is stored as null, which the optional slot readers
    // turn into nullopt.
    if (std::holds_alternative<std::nullptr_t>(value)) {
      if (!f.optional) wrong();
    } else {
      switch (f.type) {
        case Type::Text:
          if (!std::holds_alternative<std::string>(value)) wrong();
          break;
        case Type::Integer:
          if (!std::holds_alternative<std::int64_t>(value)) wrong();
          break;
        case Type::Unsigned32: {
          if (!std::holds_alternative<std::int64_t>(value)) wrong();
          std::int64_t n = std::get<std::int64_t>(value);
          // The value stays int64 in the slot, but this check lets build cast it to uint32
          // exactly: 4294967295 passes, while 4294967296 and -1 fail.
          if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) {
            fail("invalid value: " + shown() + ", expected u32", f.name);
          }
          break;
        }
        case Type::Boolean:
          if (!std::holds_alternative<bool>(value)) wrong();
          break;
        case Type::Date:
          if (!std::holds_alternative<std::string>(value)) wrong();
          // parse_date accepts only real calendar dates, so build may rely on the stored text
          // parsing again.
          if (!parse_date(std::get<std::string>(value))) {
            fail("invalid value: " + shown() + ", expected " + expectation(f), f.name);
          }
          break;
        case Type::Word: {
          if (!std::holds_alternative<std::string>(value)) wrong();
          const std::string& word = std::get<std::string>(value);
          bool known = false;
          // Only the listed words pass, which is what lets build dereference the parse_* results.
          for (std::string_view w : f.words) known = known || w == word;
          if (!known) {
            fail("unknown variant `" + shorten(word) + "`, expected " + expectation(f), f.name);
          }
          break;
        }
        // An object or array field given a scalar is a wrong type.
        case Type::Object:
        case Type::Array:
          wrong();
      }
    }
    top.slots[static_cast<std::size_t>(top.pending)] = std::move(value);
    top.pending = -1;
  }

  // "data.challenges[2].startDate": where the problem is, for the cause.
  std::string location(std::string_view field) const {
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

  // The location is added after " at " only when there is one, so a problem at the root reads as
  // the bare message.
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

  // Runs when an object closes. By then every value was checked on arrival and every required
  // field confirmed, so the std::get calls and the dereferenced parse_* results only meet types
  // and words already accepted. Records are appended in file order; a Data object adds nothing,
  // because its arrays' records were appended as each of them closed.
  void build(Frame& f) {
    auto& s = f.slots;
    switch (f.shape) {
      case Shape::Envelope:
        out_.format = take_text(s[kFormat]);
        out_.version = static_cast<std::uint32_t>(integer(s[kVersion]));
        out_.exported_at = take_text(s[kExportedAt]);
        out_.app_version = take_text(s[kAppVersion]);
        break;
      case Shape::Data:
        break;
      case Shape::Settings:
        out_.data.settings.theme = *parse_theme(std::get<std::string>(s[kTheme]));
        out_.data.settings.notifications_enabled = std::get<bool>(s[kNotificationsEnabled]);
        out_.data.settings.reminder_time = take_text(s[kReminderTime]);
        break;
      case Shape::Challenge: {
        Challenge c;
        c.id = take_text(s[kChId]);
        c.fields.name = take_text(s[kChName]);
        c.fields.description = take_optional_text(s[kChDescription]);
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
        out_.data.challenges.push_back(std::move(c));
        break;
      }
      case Shape::Checkin: {
        Checkin c;
        c.id = integer(s[kCkId]);
        c.challenge_id = take_text(s[kCkChallengeId]);
        c.period_index = integer(s[kCkPeriodIndex]);
        c.period_start = take_text(s[kCkPeriodStart]);
        c.period_end = take_text(s[kCkPeriodEnd]);
        c.status = *parse_period_status(std::get<std::string>(s[kCkStatus]));
        c.marked_at = take_text(s[kCkMarkedAt]);
        c.marked_on = take_text(s[kCkMarkedOn]);
        out_.data.checkins.push_back(std::move(c));
        break;
      }
      case Shape::Task: {
        Task t;
        t.id = take_text(s[kTkId]);
        t.title = take_text(s[kTkTitle]);
        t.notes = take_optional_text(s[kTkNotes]);
        if (std::holds_alternative<std::string>(s[kTkDueDate])) {
          t.due_date = parse_date(std::get<std::string>(s[kTkDueDate]));  // checked on arrival
        }
        t.priority = *parse_priority(std::get<std::string>(s[kTkPriority]));
        t.completed_at = take_optional_text(s[kTkCompletedAt]);
        t.created_at = take_text(s[kTkCreatedAt]);
        t.updated_at = take_text(s[kTkUpdatedAt]);
        out_.data.tasks.push_back(std::move(t));
        break;
      }
      case Shape::Pause: {
        Pause p;
        p.id = take_text(s[kPsId]);
        p.challenge_id = take_optional_text(s[kPsChallengeId]);
        p.start = *parse_date(std::get<std::string>(s[kPsStartDate]));  // checked on arrival
        if (std::holds_alternative<std::string>(s[kPsEndDate])) {
          p.end = parse_date(std::get<std::string>(s[kPsEndDate]));
        }
        p.created_at = take_text(s[kPsCreatedAt]);
        p.updated_at = take_text(s[kPsUpdatedAt]);
        out_.data.pauses.push_back(std::move(p));
        break;
      }
      case Shape::PeriodNote: {
        PeriodNote n;
        n.challenge_id = take_text(s[kNtChallengeId]);
        n.period_index = integer(s[kNtPeriodIndex]);
        n.note = take_text(s[kNtNote]);
        n.updated_at = take_text(s[kNtUpdatedAt]);
        out_.data.period_notes.push_back(std::move(n));
        break;
      }
    }
  }

  BackupFile& out_;
  // The version whose shapes the file is read with (see envelope_version).
  std::uint32_t version_;
  // The deepest structure is envelope, data, an array, a record.
  std::array<Frame, 4> frames_;
  // Number of open frames: zero before the root opens and again after it closes.
  std::size_t depth_ = 0;
  // Set when the root closes, so start_object refuses a later object at depth zero.
  bool root_done_ = false;
};

// ---------------------------------------------------------------------------------------------
// The version, looked up before the reading, since the objects of the data depend on it while a
// file may put `data` before `version`.

// Follows the events until the envelope's `version` has been read; stops at the first sign that
// there is none to read (another value, a syntax error). The reader proper reports all of that.
class VersionScan {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // Set only when an envelope-level `version` key gets a non-negative integer.
  std::optional<std::uint64_t> version;

  // Returning false makes sax_parse stop without throwing. value() returns false once the
  // version's value or a top-level scalar has been read.
  bool null() { return value(); }
  bool boolean(bool) { return value(); }
  bool number_integer(number_integer_t n) {
    if (at_version_ && n >= 0) version = static_cast<std::uint64_t>(n);
    return value();
  }
  bool number_unsigned(number_unsigned_t n) {
    if (at_version_) version = n;
    return value();
  }
  bool number_float(number_float_t, const string_t&) { return value(); }
  bool string(string_t&) { return value(); }
  bool binary(binary_t&) { return false; }
  // Stops at a second root object or an object given as the version's value. Depth is counted so
  // that keys are treated as envelope keys only at depth one.
  bool start_object(std::size_t) {
    if (at_version_ || (depth_ == 0 && started_)) return false;
    started_ = true;
    ++depth_;
    return true;
  }
  // Stops once the envelope closes.
  bool end_object() { return --depth_ > 0; }
  bool start_array(std::size_t) {
    if (at_version_ || depth_ == 0) return false;
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    return true;
  }
  // Recomputed at every key, so any other envelope key, or any deeper key, clears the flag.
  bool key(string_t& name) {
    at_version_ = depth_ == 1 && name == kEnvelopeKeys[kVersion];
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

 private:
  // A scalar: the end of the scan when it was the version's value or the whole file.
  bool value() { return !at_version_ && depth_ > 0; }

  std::size_t depth_ = 0;
  bool started_ = false;
  bool at_version_ = false;
};

// The envelope's `version` when the file has one that is an unsigned 32-bit integer, else 0. The
// scan ends at the value, which a file this program wrote has second.
std::uint32_t envelope_version(std::string_view bytes) {
  VersionScan scan;
  try {
    // A callback returning false makes sax_parse return instead of throwing, which is how the scan
    // normally ends.
    Json::sax_parse(bytes.begin(), bytes.end(), &scan);
  } catch (const Json::exception&) {
    return 0;  // the reader will say what is wrong
  }
  // A missing or negative version, or one above 4294967295, gives 0.
  if (!scan.version || *scan.version > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint32_t>(*scan.version);
}

}  // namespace

// The bytes are walked twice: once for the version, then by the reader that uses it. Unreadable
// carries the cause into the error's details.
BackupFile parse_backup(std::string_view bytes) {
  BackupFile out;
  BackupReader reader(out, envelope_version(bytes));
  try {
    Json::sax_parse(bytes.begin(), bytes.end(), &reader);
  } catch (const Unreadable& e) {
    throw AppError::with_cause(ErrorCode::Validation, std::string(kBackupStructureMessage),
                               e.cause);
  }
  return out;
}

}  // namespace brivel
