// The updater service: finds a newer release on the update endpoint, downloads it, checks its
// minisign signature and installs it over the program file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/updater/updater_error.hpp"

namespace brivel {
class AppHandle;
}

namespace brivel::updater {

// A release newer than the running version, as the manifest describes it.
struct Release {
  std::string version;
  std::string current_version;  // the version the updater compared against
  std::optional<std::string> date;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;  // Base64 text of the minisign signature file
};

// Progress of a download, in this order: one Started, a Progress per chunk, one Finished.
struct Started {
  std::optional<std::uint64_t> content_length;  // none when the server did not announce it
};
struct Progress {
  std::uint64_t chunk_length = 0;
};
struct Finished {};
using DownloadEvent = std::variant<Started, Progress, Finished>;
using ProgressFn = std::function<void(const DownloadEvent&)>;

// Implementations may be used from several threads at once.
class Updater {
 public:
  virtual ~Updater() = default;

  // The release the endpoint offers when it is newer than the current version, else none.
  // Throws UpdaterError: Network (transport, status), Manifest (an invalid manifest).
  virtual std::optional<Release> check() = 0;

  // Downloads `release` reporting progress, verifies its signature and that the signed version
  // is `release.version` (check_signed_version), and only then installs it over the program
  // file. Throws UpdaterError: Network, Signature (nothing is installed), Install (the program
  // file is unchanged).
  virtual void download_and_install(const Release& release, const ProgressFn& progress) = 0;
};

// How an updater is built. The application's comes from the build (build_time_config); tests
// build their own.
struct Config {
  std::string endpoint;         // https address of the release manifest
  std::string public_key;       // Base64 text of a minisign public-key file
  std::string current_version;  // a semantic version
  std::string platform;         // the manifest's key for this build, e.g. "linux-x86_64"
  // The file an install replaces; empty: the running program's file at the time of the install.
  std::filesystem::path executable;
  // For tests only: the one certificate authority trusted instead of the system store.
  std::optional<std::filesystem::path> ca_file;
  std::chrono::seconds connect_timeout{10};
  std::chrono::seconds check_timeout{30};  // the whole manifest request
  std::chrono::seconds stall_timeout{30};  // a download without progress for this long fails
  std::uint64_t max_download_bytes = 512ull << 20;
};

// The configuration fixed at build time (the CMake cache variables BRIVEL_UPDATE_ENDPOINT and
// BRIVEL_UPDATE_PUBKEY), with this build's version and platform.
Config build_time_config();

// Builds an updater. Throws UpdaterError (Config) when the endpoint is not an https address or
// the public key is empty or not a minisign public key.
std::shared_ptr<Updater> make_updater(const Config& config);

// How the application builds its updater; registered with AppHandle::manage by whoever wants
// another than the build-time one (tests). `make` may throw as make_updater does.
struct UpdaterFactory {
  std::function<std::shared_ptr<Updater>()> make;
};

// The registered factory's updater, or one from the build-time configuration.
std::shared_ptr<Updater> build_updater(AppHandle& app);

// A found release as the front end holds it: in the resource table under an id (the "rid"), with
// the updater that found it.
struct PendingUpdate {
  std::shared_ptr<Updater> updater;
  Release release;
};

// Registers a found release; returns its resource id.
std::uint32_t register_release(AppHandle& app, std::shared_ptr<Updater> updater, Release release);

// Download and install of the release registered under `rid`, for the shell's updater service.
// Throws UpdaterError as Updater::download_and_install does, and Install for an unknown id.
void install_registered(AppHandle& app, std::uint32_t rid, const ProgressFn& progress);

}  // namespace brivel::updater
