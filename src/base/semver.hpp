#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivel {

// A semantic version MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD] (semver.org 2.0.0).
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
  std::string build;                    // metadata after '+', without the '+'; never compared
};

// Strict parse: three numbers without leading zeros, then optional pre-release identifiers
// ([0-9A-Za-z-]+, numeric ones without leading zeros) and build identifiers ([0-9A-Za-z-]+). One
// leading 'v' is accepted ("v1.2.3"), since release tags are often written so. None for anything
// else, including numbers beyond 64 bits.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: the three numbers, then a release above any of its pre-releases, then the
// pre-release identifiers from the left (numeric ones numerically and below alphanumeric ones,
// alphanumeric ones by ASCII order, a shorter list below a longer one it starts). Build metadata
// is ignored, so 1.0.0+a and 1.0.0+b are equivalent.
std::strong_ordering compare(const SemVer& a, const SemVer& b);

// The canonical text (with the build metadata, without a leading 'v').
std::string to_string(const SemVer& version);

}  // namespace brivel
