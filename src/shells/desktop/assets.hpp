// The front end packaged inside the executable and the origin it is served from. Needs no GTK.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace brivel::desktop {

// One file of the built front end, as the build embedded it: its path relative to the front
// end's root ("index.html", "assets/index.js") and its bytes.
struct EmbeddedFile {
  std::string_view path;
  const unsigned char* data;
  std::size_t size;
};

// Every embedded file, sorted by path. Defined by the source the build generates from the
// front end's folder (cmake/embed_assets.cmake).
std::span<const EmbeddedFile> embedded_files();

// The application's origin: every page and asset the view shows is under it.
inline constexpr std::string_view kAppScheme = "brivel";
inline constexpr std::string_view kAppOrigin = "brivel://app";
inline constexpr std::string_view kStartPage = "brivel://app/index.html";

// Sent with every asset. connect-src names only the application's own scheme and origin: the
// command bridge travels as script messages, so the page never needs the network.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self'; connect-src brivel: brivel://app; "
    "object-src 'none'; base-uri 'self'; form-action 'none'";

// Whether `uri` lies inside the application's origin ("brivel://app", then "/", "?", "#" or
// nothing).
bool is_app_uri(std::string_view uri);

struct Asset {
  std::string_view path;
  std::string_view bytes;
  std::string_view mime_type;
};

// The MIME type served for a file name, by its extension (case-insensitive);
// "application/octet-stream" for an unknown one.
std::string_view mime_type_for(std::string_view path);

// The file a request path names: "/" and "" are "index.html"; a leading "/" is dropped. Only
// exact paths of `files` are found, so ".." and other spellings never reach outside them.
std::optional<Asset> find_asset(std::span<const EmbeddedFile> files, std::string_view path);

inline std::optional<Asset> find_asset(std::string_view path) {
  return find_asset(embedded_files(), path);
}

}  // namespace brivel::desktop
