/*
 * Parses, orders and prints semantic versions. parse_semver splits off the build metadata first,
 * then the pre-release part, then reads exactly three dot-separated core numbers. It uses
 * split_identifiers for the identifier lists and parse_number for every numeric field. compare
 * ranks the core numbers before walking the pre-release identifiers with compare_identifier, and
 * to_string rebuilds the canonical text from the parsed fields.
 */
#include "base/semver.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace brivel {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) { return !s.empty() && std::ranges::all_of(s, is_digit); }

// A numeric field: digits only, no leading zero unless it is "0", within 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars reports result_out_of_range for values past 64 bits, so "18446744073709551616"
  // gives none rather than wrapping.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Splits on '.'; none when an identifier is empty or has a character outside [0-9A-Za-z-].
std::optional<std::vector<std::string>> split_identifiers(std::string_view s) {
  std::vector<std::string> parts;
  while (true) {
    std::size_t dot = s.find('.');
    std::string_view part = s.substr(0, dot);
    // An empty string, a leading or trailing dot, or a doubled dot yields an empty part and fails:
    // "a..b" fails on its second part.
    if (part.empty() || !std::ranges::all_of(part, is_identifier_char)) return std::nullopt;
    parts.emplace_back(part);
    if (dot == std::string_view::npos) return parts;
    s.remove_prefix(dot + 1);
  }
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Without leading zeros a longer number is a larger one, so no conversion can overflow.
    if (a.size() != b.size()) return a.size() <=> b.size();
    // With equal lengths and no leading zeros, text order is numeric order, for example "12" below
    // "21".
    return a.compare(b) <=> 0;
  }
  // A numeric identifier always ranks below an alphanumeric one, so "1" is below "alpha".
  if (a_numeric != b_numeric)
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  // Only one 'v' is dropped, so "vv1.2.3" still fails.
  if (text.starts_with('v')) text.remove_prefix(1);
  SemVer v;
  // The '+' is split off before the '-' because build identifiers may contain hyphens: in
  // "1.0.0+exp-sha", "-sha" must not start a pre-release.
  if (std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    if (!split_identifiers(build)) return std::nullopt;
    v.build = std::string(build);
    text = text.substr(0, plus);
  }
  // The first hyphen starts the pre-release and later ones stay inside identifiers, so
  // "1.0.0-rc-1" gives the single identifier "rc-1".
  if (std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    auto identifiers = split_identifiers(text.substr(dash + 1));
    if (!identifiers) return std::nullopt;
    for (const std::string& id : *identifiers) {
      // "1.0.0-01" is refused for its leading zero, while "1.0.0-0a" passes because that
      // identifier is alphanumeric.
      if (all_digits(id) && !parse_number(id)) return std::nullopt;
    }
    v.prerelease = std::move(*identifiers);
    text = text.substr(0, dash);
  }
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *fields[i] = *number;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return v;
}

std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      c != 0) {
    return c;
  }
  if (a.prerelease.empty() != b.prerelease.empty()) {
    // A release outranks its own pre-releases: 1.0.0 is above 1.0.0-rc.1.
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  }
  // When every shared identifier is equal, the longer list ranks higher: 1.0.0-alpha is below
  // 1.0.0-alpha.1.
  return a.prerelease.size() <=> b.prerelease.size();
}

std::string to_string(const SemVer& version) {
  std::string out = std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
                    std::to_string(version.patch);
  for (std::size_t i = 0; i < version.prerelease.size(); ++i) {
    out += i == 0 ? '-' : '.';
    out += version.prerelease[i];
  }
  if (!version.build.empty()) out += '+' + version.build;
  return out;
}

}  // namespace brivel
