/*
 * Picks the per-user data directory from an override, then an absolute XDG_DATA_HOME, then an
 * absolute HOME, appending the bundle id to either variable.
 */
#include "platform/paths.hpp"

#include <cstdlib>

#include "lib/config.hpp"
#include "logic/app_error.hpp"

namespace brivel {

std::filesystem::path resolve_data_dir(const std::optional<std::filesystem::path>& override) {
  // The override is used as given: no bundle id is appended and it need not be absolute.
  if (override) return *override;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / config::kBundleId;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / config::kBundleId;
  }
  throw AppError::io("could not resolve the application data directory");
}

}  // namespace brivel
