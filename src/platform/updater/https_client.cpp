/*
 * Performs one HTTPS GET per call with a fresh libcurl easy handle, streaming the body to the
 * caller's callbacks. https_get restricts the handle to https, also across redirects, and points
 * the write callback at a Transfer on its own stack. on_write calls begin to check the status and
 * announce the length once, then enforces max_bytes and forwards each chunk. Conditions recorded
 * during the transfer become UpdaterError after curl_easy_perform returns, and a callback's own
 * exception takes precedence.
 */
#include "platform/updater/https_client.hpp"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "lib/config.hpp"

namespace brivel::updater {
namespace {

// curl_global_init is not safe to run on two threads at once; every handle is made after it.
void ensure_curl() {
  static std::once_flag once;
  static CURLcode status = CURLE_OK;
  // call_once runs initialization at most once per process; the stored status makes every later
  // call fail the same way if that first run failed.
  std::call_once(once, [] { status = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (status != CURLE_OK) {
    throw UpdaterError(ErrorKind::Network,
                       fmt::format("network unavailable: {}", curl_easy_strerror(status)));
  }
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// What the write callback shares with the caller. Lives on the caller's stack for one transfer.
struct Transfer {
  CURL* handle = nullptr;
  const HttpsOptions* options = nullptr;
  const OnStart* on_start = nullptr;
  const OnChunk* on_chunk = nullptr;
  bool started = false;
  long status = 0;
  bool bad_status = false;
  bool too_large = false;
  std::uint64_t received = 0;
  std::exception_ptr failure;  // from a callback, rethrown after the transfer
};

bool success(long status) { return status >= 200 && status < 300; }

// Announces the start once, after the final response's headers: a refused status stops here.
bool begin(Transfer& t) {
  // on_write calls this for every chunk, so every chunk after the first passes straight through.
  if (t.started) return true;
  // Read at the first body byte, after libcurl has followed any redirects, so this is the final
  // response's code.
  curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &t.status);
  if (!success(t.status)) {
    t.bad_status = true;
    return false;
  }
  t.started = true;
  // -1 means the server sent no length, and on_start then receives no value.
  curl_off_t length = -1;
  curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  std::optional<std::uint64_t> announced;
  if (length >= 0) announced = static_cast<std::uint64_t>(length);
  (*t.on_start)(announced);
  return true;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  // Returning anything other than `bytes` makes libcurl abort with a write error, which is how
  // each refusal below stops the transfer.
  const size_t bytes = size * count;
  try {
    if (!begin(t)) return 0;
    t.received += bytes;
    // The running total is checked before the chunk is forwarded. With max_bytes 1048576, a chunk
    // that brings the total to 1048577 is dropped, so on_chunk never receives more than the limit.
    if (t.received > t.options->max_bytes) {
      t.too_large = true;
      return 0;
    }
    (*t.on_chunk)(std::string_view(data, bytes));
  } catch (...) {
    // Exceptions must not cross libcurl's C frames, so they are stored here and rethrown by
    // https_get.
    t.failure = std::current_exception();
    return 0;
  }
  return bytes;
}

template <class T>
void set(CURL* handle, CURLoption option, T value) {
  if (curl_easy_setopt(handle, option, value) != CURLE_OK) {
    throw UpdaterError(ErrorKind::Network, "network unavailable: libcurl refused an option");
  }
}

}  // namespace

void https_get(std::string_view url, const HttpsOptions& options, const OnStart& on_start,
               const OnChunk& on_chunk) {
  if (!url.starts_with("https://")) {
    throw UpdaterError(ErrorKind::Network,
                       fmt::format("refused a request that is not https: {}", url));
  }
  ensure_curl();
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) throw UpdaterError(ErrorKind::Network, "network unavailable: libcurl failed");
  CURL* h = handle.get();
  const std::string address(url);
  const std::string user_agent = fmt::format("{}/{}", config::kProductName, config::kVersion);
  char error_text[CURL_ERROR_SIZE] = {};
  Transfer t;
  t.handle = h;
  t.options = &options;
  t.on_start = &on_start;
  t.on_chunk = &on_chunk;

  set(h, CURLOPT_URL, address.c_str());
  set(h, CURLOPT_PROTOCOLS_STR, "https");
  set(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(h, CURLOPT_FOLLOWLOCATION, 1L);
  set(h, CURLOPT_MAXREDIRS, 5L);
  set(h, CURLOPT_NOSIGNAL, 1L);  // several threads may transfer at once
  set(h, CURLOPT_USERAGENT, user_agent.c_str());
  set(h, CURLOPT_ERRORBUFFER, error_text);
  set(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  set(h, CURLOPT_TIMEOUT, static_cast<long>(options.total_timeout.count()));
  set(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
  if (options.ca_file) set(h, CURLOPT_CAINFO, options.ca_file->c_str());
  set(h, CURLOPT_WRITEFUNCTION, &on_write);
  set(h, CURLOPT_WRITEDATA, static_cast<void*>(&t));

  const CURLcode code = curl_easy_perform(h);
  // A callback's exception outranks every other report, since the write error it caused carries no
  // useful reason.
  if (t.failure) std::rethrow_exception(t.failure);
  // A body-less 2xx response still fires on_start here, and a body-less non-2xx response sets
  // bad_status so that it is reported below.
  if (code == CURLE_OK) begin(t);  // an empty body never reached the write callback
  if (t.bad_status) {
    throw UpdaterError(
        ErrorKind::Network,
        fmt::format("the request to {} was answered with http status {}", url, t.status));
  }
  if (t.too_large) {
    throw UpdaterError(ErrorKind::Network,
                       fmt::format("download request failed: the response from {} is larger "
                                   "than {} bytes",
                                   url, options.max_bytes));
  }
  if (code != CURLE_OK) {
    // The error buffer holds libcurl's detailed text when libcurl wrote one; otherwise the generic
    // text for the code is used.
    const char* reason = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    throw UpdaterError(ErrorKind::Network,
                       fmt::format("error sending request to {} ({})", url, reason));
  }
}

std::string https_get_text(std::string_view url, const HttpsOptions& options) {
  std::string body;
  https_get(
      url, options, [](std::optional<std::uint64_t>) {},
      [&body](std::string_view chunk) { body += chunk; });
  return body;
}

}  // namespace brivel::updater
