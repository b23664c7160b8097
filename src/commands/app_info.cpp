/*
 * Reports the build's product name, version, platform and architecture as a JSON object, ignoring
 * the context and arguments.
 */
#include "commands/app_info.hpp"

#include "lib/config.hpp"

namespace brivel::commands {

Json app_info(const CommandContext&, const Args&) {
  Json out = Json::object();
  out["name"] = config::kProductName;
  out["version"] = config::kVersion;
  out["platform"] = config::kPlatform;
  out["arch"] = config::kArch;
  return out;
}

}  // namespace brivel::commands
