// The updater configuration of brivel-update-e2e, the program the end-to-end update test runs:
// the endpoint, the minisign public key and the one certificate authority to trust come from the
// environment (BRIVEL_E2E_UPDATE_ENDPOINT, BRIVEL_E2E_UPDATE_PUBKEY, BRIVEL_E2E_UPDATE_CA_FILE),
// so that the test can serve a release it signed itself from a loopback server with a
// certificate of its own. `brivel` links src/platform/updater/build_config.cpp instead; this file
// is built only with the tests.
#include <cstdlib>
#include <string>

#include "lib/config.hpp"
#include "platform/updater/updater.hpp"

namespace brivel::updater {
namespace {

std::string required(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw UpdaterError(ErrorKind::Config, std::string(name) + " is not set");
  }
  return value;
}

}  // namespace

Config build_time_config() {
  Config config;
  config.endpoint = required("BRIVEL_E2E_UPDATE_ENDPOINT");
  config.public_key = required("BRIVEL_E2E_UPDATE_PUBKEY");
  config.ca_file = required("BRIVEL_E2E_UPDATE_CA_FILE");
  config.current_version = std::string(brivel::config::kVersion);
  config.platform =
      std::string(brivel::config::kPlatform) + "-" + std::string(brivel::config::kArch);
  return config;
}

}  // namespace brivel::updater
