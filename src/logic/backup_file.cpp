/*
 * Builds the wording of the reader's error messages from the shape tables (object names, expected
 * kinds of value, key lists) and picks the version an export writes. quoted_list is the shared
 * formatter that expectation and key_list rely on.
 */
#include "logic/backup_file.hpp"

namespace brivel::backup_shape {
namespace {

// Wraps each word in backticks and joins them with ", ": {"daily", "weekly"} gives "`daily`,
// `weekly`", and an empty span gives an empty string.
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

}  // namespace

std::string_view struct_name(Shape shape) {
  switch (shape) {
    case Shape::Envelope:
      return "struct BackupEnvelope";
    case Shape::Data:
      return "struct BackupData";
    case Shape::Settings:
      return "struct BackupSettings";
    case Shape::Challenge:
      return "struct BackupChallenge";
    case Shape::Checkin:
      return "struct BackupCheckin";
    case Shape::Task:
      return "struct BackupTask";
    case Shape::Pause:
      return "struct BackupPause";
    case Shape::PeriodNote:
      return "struct BackupPeriodNote";
  }
  // Reached only if shape holds a value that is none of the enumerators, so the message still
  // reads sensibly.
  return "struct";
}

std::string expectation(const FieldShape& f) {
  switch (f.type) {
    case Type::Text:
      return "a string";
    case Type::Integer:
      return "i64";
    case Type::Unsigned32:
      return "u32";
    case Type::Boolean:
      return "a boolean";
    case Type::Date:
      return "a date in the form YYYY-MM-DD";
    case Type::Word:
      return "one of " + quoted_list(f.words);
    case Type::Object:
      return std::string(struct_name(f.child));
    case Type::Array:
      return "a sequence";
  }
  return "a value";
}

std::string key_list(Shape shape, std::uint32_t version) {
  const std::span<const FieldShape> fields = fields_of(shape, version);
  // kMostFields bounds every table fields_of returns, so the names of any shape fit. Only the
  // first fields.size() entries are passed on.
  std::array<std::string_view, kMostFields> names{};
  for (std::size_t i = 0; i < fields.size(); ++i) names[i] = fields[i].name;
  return quoted_list(std::span(names.data(), fields.size()));
}

}  // namespace brivel::backup_shape

namespace brivel {

std::uint32_t backup_version_for(const BackupData& data) {
  const bool skipped =
      std::any_of(data.checkins.begin(), data.checkins.end(),
                  [](const Checkin& k) { return k.status == PeriodStatus::Skipped; });
  return skipped || !data.pauses.empty() || !data.period_notes.empty() ? kBackupVersion2
                                                                       : kBackupVersion;
}

}  // namespace brivel
