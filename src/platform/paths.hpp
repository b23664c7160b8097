#pragma once

#include <filesystem>
#include <optional>

namespace brivel {

// The per-user data directory: `override` when given, else $XDG_DATA_HOME/com.dalvo.brivel, else
// ~/.local/share/com.dalvo.brivel. Throws AppError (io) when neither variable is usable.
std::filesystem::path resolve_data_dir(const std::optional<std::filesystem::path>& override);

}  // namespace brivel
