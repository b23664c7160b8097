// GET over HTTPS with libcurl: nothing else is spoken, redirects included.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/updater/updater_error.hpp"

namespace brivel::updater {

struct HttpsOptions {
  // The certificate authorities trusted: when set, only those of this PEM file (tests); when
  // none, the system's certificate store.
  std::optional<std::filesystem::path> ca_file;
  std::chrono::seconds connect_timeout{10};
  // The whole transfer; zero for no limit (downloads, which the stall limit guards instead).
  std::chrono::seconds total_timeout{0};
  // A transfer slower than one byte per second for this long is abandoned.
  std::chrono::seconds stall_timeout{30};
  // A body larger than this fails the request instead of filling the memory.
  std::uint64_t max_bytes = 1 << 20;
};

// Called once, when a successful response begins, with its announced length (none when the server
// did not say).
using OnStart = std::function<void(std::optional<std::uint64_t> content_length)>;
// Called with each piece of the body, in order.
using OnChunk = std::function<void(std::string_view chunk)>;

// Fetches `url`. Throws UpdaterError (Network) when the address is not https, on a transport
// failure ("error sending request to URL (reason)"), on a status other than 2xx ("... answered
// with http status N") and when the body passes max_bytes. An exception thrown by a callback
// aborts the transfer and is rethrown as it is.
void https_get(std::string_view url, const HttpsOptions& options, const OnStart& on_start,
               const OnChunk& on_chunk);

// The whole body of `url` as text, with the failures of https_get.
std::string https_get_text(std::string_view url, const HttpsOptions& options);

}  // namespace brivel::updater
