/*
 * Reads and writes the window state file, leaving the text format to parse_window_state and
 * window_state_text. Loading always returns a usable state, falling back to the defaults. Saving
 * writes an AtomicFile temporary whose name uses the same prefix and suffix that loading sweeps
 * away, so the two must keep sharing these constants.
 */
#include "shells/desktop/window_state_file.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "base/app_error.hpp"
#include "lib/atomic_file.hpp"
#include "lib/log.hpp"
#include "lib/paths.hpp"

namespace brivel::desktop {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::desktop";
// A state file is a few dozen bytes; anything much larger is not one.
constexpr std::uintmax_t kMaxStateBytes = 4096;
// ".window.json-XXXXXX.tmp" beside the file while it is written.
constexpr std::string_view kTemporaryPrefix = ".window.json-";
constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace

WindowState load_window_state(const fs::path& file) {
  remove_stale_temporaries(folder_of(file), kTemporaryPrefix, kTemporarySuffix);
  std::error_code ec;
  // The error_code overload keeps a missing file from throwing. Only that case returns quietly;
  // any other stat error, an oversize file, a failed read or bad text falls through to the warning
  // below.
  const auto size = fs::file_size(file, ec);
  if (ec == std::errc::no_such_file_or_directory) return {};
  std::optional<WindowState> state;
  if (!ec && size <= kMaxStateBytes) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.good() || in.eof()) state = parse_window_state(text);
  }
  if (!state) {
    log::warn(kLogTarget, "window state ignored", {{"file", file.filename().string()}});
    return {};
  }
  return *state;
}

void save_window_state(const fs::path& file, const WindowState& state) {
  create_private_directory(file.parent_path());
  const std::string text = window_state_text(state);
  std::optional<AtomicFile> temporary;
  try {
    temporary.emplace(file, kTemporaryPrefix, kTemporarySuffix, 0600);
    temporary->write(text);
    temporary->close();
    temporary->commit();
  } catch (const std::system_error& e) {
    // The temporary's path is reported once it exists, since the failure happened on it; before
    // that, the target's.
    const fs::path& where = temporary ? temporary->temp_path() : file;
    throw AppError::io(e.code().message() + ": " + where.string());
  }
}

}  // namespace brivel::desktop
