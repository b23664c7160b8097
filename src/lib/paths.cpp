/*
 * Resolves the per-user data and state directories from the XDG variables or HOME. It also guards
 * the data directory: the directory can be created owner-only and checked for write permission
 * before use.
 */
#include "lib/paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "base/app_error.hpp"
#include "lib/config.hpp"

namespace brivel {

std::filesystem::path resolve_data_dir(const std::optional<std::filesystem::path>& override) {
  if (override) return *override;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / config::kBundleId;
  }
  const char* home = std::getenv("HOME");
  // HOME must be absolute too; an unset or relative HOME leads to the error below.
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / config::kBundleId;
  }
  throw AppError::io("could not resolve the application data directory");
}

std::optional<std::filesystem::path> resolve_state_dir() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / config::kBundleId;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "state" / config::kBundleId;
  }
  return std::nullopt;
}

void create_private_directory(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An existing path returns at once and keeps its mode. An error from exists counts as missing,
  // which leaves create_directories to report it.
  if (fs::exists(dir, ec)) return;
  fs::create_directories(dir, ec);
  // Only the final directory gets owner_all (0700); parents made along the way keep the default
  // mode.
  if (!ec) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) throw AppError::io(ec.message());
}

bool may_write(const std::filesystem::path& path) {
  if (::access(path.c_str(), W_OK) == 0) return true;
  // Only these three errors mean writing is refused; any other, such as ENOENT, counts as
  // writable.
  return errno != EROFS && errno != EACCES && errno != EPERM;
}

void require_writable_data_dir(const std::filesystem::path& dir) {
  if (may_write(dir)) return;
  throw AppError::io("La carpeta de datos es de solo lectura: " + dir.string() +
                     ". Brivel necesita poder escribir en ella.");
}

}  // namespace brivel
