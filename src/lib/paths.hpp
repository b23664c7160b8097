#pragma once

#include <filesystem>
#include <optional>

namespace brivel {

// The per-user data directory: `override` when given, else $XDG_DATA_HOME/com.dalvo.brivel, else
// ~/.local/share/com.dalvo.brivel. Throws AppError (io) when neither variable is usable.
std::filesystem::path resolve_data_dir(const std::optional<std::filesystem::path>& override);

// The per-user state directory (what is worth keeping between runs but is not data, like the
// window's size): $XDG_STATE_HOME/com.dalvo.brivel, else ~/.local/state/com.dalvo.brivel; none
// when neither variable is usable.
std::optional<std::filesystem::path> resolve_state_dir();

// Creates `dir` and its missing parents, the last one with mode 0700 (owner only). Nothing
// happens when it exists. Throws AppError (io) with the system's text.
void create_private_directory(const std::filesystem::path& dir);

// Whether the program may write to `path` (access W_OK). A failure that says nothing about that
// (a missing file) counts as writable, for whoever opens it to report.
bool may_write(const std::filesystem::path& path);

// Refuses a data directory the program may not write into (a read-only mount, an immutable
// folder): SQLite would open the database read-only without a word and fail at the first write,
// and the instance lock could not be taken. Throws AppError (io) "La carpeta de datos es de solo
// lectura: DIR. Brivel necesita poder escribir en ella."
void require_writable_data_dir(const std::filesystem::path& dir);

}  // namespace brivel
