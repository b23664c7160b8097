// The release manifest the update endpoint serves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brivel::updater {

// {"version": "1.2.0", "notes": "...", "pub_date": "2026-11-20T10:00:00Z",
//  "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<Base64 minisign file>"}}}
struct Manifest {
  std::string version;                  // a semantic version
  std::optional<std::string> notes;     // absent or null: none
  std::optional<std::string> pub_date;  // RFC 3339 as written; absent or null: none
  std::string url;                      // the download of `platform`, https
  std::string signature;                // Base64 text of its minisign signature file
};

// Reads a manifest and the entry of `platform`. Throws UpdaterError (Manifest) with "invalid
// release manifest: " and the reason: not JSON, a missing or mistyped key, a version that is not
// semantic, a date that is not RFC 3339, no entry for the platform, a download that is not https,
// an empty signature.
Manifest parse_manifest(std::string_view text, std::string_view platform);

}  // namespace brivel::updater
