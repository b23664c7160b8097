// The updater's configuration fixed at build time. BRIVEL_UPDATE_ENDPOINT and BRIVEL_UPDATE_PUBKEY
// are the CMake cache variables of the same names, defined for this file only.
#include "lib/config.hpp"
#include "platform/updater/updater.hpp"

#ifndef BRIVEL_UPDATE_ENDPOINT
#error "BRIVEL_UPDATE_ENDPOINT must be defined by the build"
#endif
#ifndef BRIVEL_UPDATE_PUBKEY
#error "BRIVEL_UPDATE_PUBKEY must be defined by the build"
#endif

namespace brivel::updater {

Config build_time_config() {
  Config config;
  config.endpoint = BRIVEL_UPDATE_ENDPOINT;
  config.public_key = BRIVEL_UPDATE_PUBKEY;
  config.current_version = std::string(brivel::config::kVersion);
  config.platform =
      std::string(brivel::config::kPlatform) + "-" + std::string(brivel::config::kArch);
  return config;
}

}  // namespace brivel::updater
