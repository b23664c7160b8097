/*
 * Serves the front end built into the executable. find_asset turns a request path into one
 * embedded file, matched exactly, and pairs its bytes with the MIME type that mime_type_for gives
 * by extension. is_app_uri checks that a URI stays inside the application's origin.
 */
#include "shells/desktop/assets.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace brivel::desktop {
namespace {

// Bare types without parameters: WebKit refuses a stylesheet served as "text/css; charset=...".
// JavaScript goes out as text/javascript, which module scripts require.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kMimeTypes{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"ico", "image/x-icon"},
    {"webp", "image/webp"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"txt", "text/plain"},
}};

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  std::size_t slash = path.rfind('/');
  // Only the last path element counts, so a dot in a folder name ("a.b/file") is not taken for an
  // extension.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  // Lower-cased so that "LOGO.PNG" finds "png".
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kMimeTypes) {
    if (ext == known) return type;
  }
  return "application/octet-stream";
}

bool is_app_uri(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  std::string_view rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest.starts_with('/') || rest.starts_with('?') || rest.starts_with('#');
}

std::optional<Asset> find_asset(std::span<const EmbeddedFile> files, std::string_view path) {
  // Only one slash is dropped, so "//x" stays "/x" and matches no file.
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  for (const EmbeddedFile& file : files) {
    if (file.path == path) {
      return Asset{file.path, std::string_view(reinterpret_cast<const char*>(file.data), file.size),
                   mime_type_for(file.path)};
    }
  }
  return std::nullopt;
}

}  // namespace brivel::desktop
