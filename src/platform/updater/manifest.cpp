/*
 * Validates a release manifest parsed as Json into a Manifest, keeping only the entry for one
 * platform. Small helpers look up members and throw through invalid, so the first problem found
 * aborts parsing with a Manifest error that names the cause.
 */
#include "platform/updater/manifest.hpp"

#include <fmt/format.h>

#include "base/app_error.hpp"
#include "base/date.hpp"
#include "base/semver.hpp"
#include "platform/updater/updater_error.hpp"

namespace brivel::updater {
namespace {

[[noreturn]] void invalid(std::string_view reason) {
  throw UpdaterError(ErrorKind::Manifest, fmt::format("invalid release manifest: {}", reason));
}

const Json& member(const Json& object, std::string_view key, std::string_view where) {
  auto it = object.find(key);
  if (it == object.end()) invalid(fmt::format("{} has no \"{}\"", where, key));
  return *it;
}

std::string string_member(const Json& object, std::string_view key, std::string_view where) {
  const Json& value = member(object, key, where);
  if (!value.is_string()) invalid(fmt::format("\"{}\" of {} is not a string", key, where));
  return value.get<std::string>();
}

std::optional<std::string> optional_string(const Json& object, std::string_view key) {
  auto it = object.find(key);
  // A null value counts as an absent key, so "notes": null yields no notes.
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) invalid(fmt::format("\"{}\" is not a string", key));
  return it->get<std::string>();
}

}  // namespace

Manifest parse_manifest(std::string_view text, std::string_view platform) {
  // The false argument makes parse return a discarded value instead of throwing, and the next line
  // checks for that value.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) invalid("the text is not JSON");
  if (!root.is_object()) invalid("the text is not a JSON object");
  Manifest m;
  m.version = string_member(root, "version", "the manifest");
  if (!parse_semver(m.version)) {
    invalid(fmt::format("\"{}\" is not a semantic version", m.version));
  }
  m.notes = optional_string(root, "notes");
  m.pub_date = optional_string(root, "pub_date");
  // The date is kept exactly as written; it is only checked to be RFC 3339.
  if (m.pub_date && !parse_rfc3339(*m.pub_date)) {
    invalid(fmt::format("pub_date \"{}\" is not an RFC 3339 date-time", *m.pub_date));
  }
  const Json& platforms = member(root, "platforms", "the manifest");
  if (!platforms.is_object()) invalid("\"platforms\" is not an object");
  // Only the requested platform's entry is checked, so the other entries may be malformed without
  // failing the parse.
  auto entry = platforms.find(platform);
  if (entry == platforms.end()) invalid(fmt::format("no release for platform {}", platform));
  if (!entry->is_object()) invalid(fmt::format("the entry of {} is not an object", platform));
  const std::string where = fmt::format("the entry of {}", platform);
  m.url = string_member(*entry, "url", where);
  if (!m.url.starts_with("https://")) invalid("the download address is not https");
  m.signature = string_member(*entry, "signature", where);
  // Only emptiness is checked here; the signature's contents are read later by parse_signature.
  if (m.signature.empty()) invalid(fmt::format("the entry of {} has an empty signature", platform));
  return m;
}

}  // namespace brivel::updater
