/*
 * Builds the Updater that checks the endpoint's manifest and installs signed releases, and lets
 * the app keep a found release under a resource id. make_updater validates the endpoint, key and
 * current version once, so HttpsUpdater only reads fixed state. check offers a Release only for a
 * newer version. download_and_install reads the signature, confirms the file can be replaced, then
 * downloads, verifies and finally installs. register_release and install_registered split the
 * check and the install across calls.
 */
#include "platform/updater/updater.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "logic/semver.hpp"
#include "platform/app_handle.hpp"
#include "platform/updater/executable.hpp"
#include "platform/updater/https_client.hpp"
#include "platform/updater/manifest.hpp"
#include "platform/updater/minisign.hpp"

namespace brivel::updater {
namespace {

// Constant after construction, so any number of threads may check and install at once.
class HttpsUpdater final : public Updater {
 public:
  HttpsUpdater(Config config, PublicKey key, SemVer current)
      : config_(std::move(config)), key_(key), current_(std::move(current)) {}

  std::optional<Release> check() override {
    HttpsOptions options = base_options();
    options.total_timeout = config_.check_timeout;
    options.max_bytes = kMaxManifestBytes;
    Manifest m = parse_manifest(https_get_text(config_.endpoint, options), config_.platform);
    // parse_manifest accepted the version as semantic.
    if (compare(*parse_semver(m.version), current_) <= 0) return std::nullopt;
    return Release{m.version, config_.current_version, m.pub_date, m.notes, m.url, m.signature};
  }

  void download_and_install(const Release& release, const ProgressFn& progress) override {
    // A signature that cannot even be read fails before anything is downloaded.
    const Signature signature = parse_signature(release.signature);
    const std::filesystem::path target =
        config_.executable.empty() ? running_executable() : config_.executable;
    // Nor is anything downloaded for a program file this user may not replace.
    check_replaceable(target);
    HttpsOptions options = base_options();
    options.stall_timeout = config_.stall_timeout;
    options.max_bytes = config_.max_download_bytes;
    std::vector<std::uint8_t> file;
    https_get(
        release.url, options,
        [&](std::optional<std::uint64_t> length) {
          // Memory is reserved only when the announced length is within the limit, so a false
          // large Content-Length cannot force a huge allocation.
          if (length && *length <= config_.max_download_bytes) {
            file.reserve(static_cast<std::size_t>(*length));
          }
          progress(Started{length});
        },
        [&](std::string_view chunk) {
          file.insert(file.end(), chunk.begin(), chunk.end());
          progress(Progress{chunk.size()});
        });
    // Finished is reported when the body ends, before verification, so a signature failure can
    // still be thrown afterwards.
    progress(Finished{});
    // The signature and the signed version are both checked while the file is only in memory, so a
    // file that fails either check never reaches install_executable.
    verify(key_, signature, file);
    check_signed_version(signature, release.version);
    install_executable(target, file);
  }

 private:
  static constexpr std::uint64_t kMaxManifestBytes = 1 << 20;

  HttpsOptions base_options() const {
    HttpsOptions options;
    options.ca_file = config_.ca_file;
    options.connect_timeout = config_.connect_timeout;
    return options;
  }

  const Config config_;
  const PublicKey key_;
  const SemVer current_;
};

}  // namespace

std::shared_ptr<Updater> make_updater(const Config& config) {
  if (!config.endpoint.starts_with("https://") || config.endpoint.size() == 8) {
    throw UpdaterError(ErrorKind::Config, "the update endpoint is not an https address");
  }
  PublicKey key = parse_public_key(config.public_key);
  auto current = parse_semver(config.current_version);
  if (!current) {
    throw UpdaterError(ErrorKind::Config,
                       fmt::format("the current version \"{}\" is not a semantic version",
                                   config.current_version));
  }
  return std::make_shared<HttpsUpdater>(config, key, std::move(*current));
}

std::shared_ptr<Updater> build_updater(AppHandle& app) {
  // An UpdaterFactory with a make function in the app's state takes precedence over the build-time
  // configuration.
  if (auto factory = app.try_state<UpdaterFactory>(); factory && factory->make) {
    return factory->make();
  }
  return make_updater(build_time_config());
}

std::uint32_t register_release(AppHandle& app, std::shared_ptr<Updater> updater, Release release) {
  return app.resources().add(
      std::make_shared<PendingUpdate>(PendingUpdate{std::move(updater), std::move(release)}));
}

void install_registered(AppHandle& app, std::uint32_t rid, const ProgressFn& progress) {
  std::shared_ptr<PendingUpdate> pending = app.resources().get<PendingUpdate>(rid);
  // An id that yields no PendingUpdate is reported as an install failure rather than ignored.
  if (!pending) {
    throw UpdaterError(ErrorKind::Install,
                       fmt::format("install failed: no update is registered under id {}", rid));
  }
  pending->updater->download_and_install(pending->release, progress);
}

}  // namespace brivel::updater
