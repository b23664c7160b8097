// The built program as the process tests start it. Tests only: BRIVEL_BINARY comes from the
// test target's compile definitions.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brivel::testing {

// Log lines without colour codes, whatever the terminal.
inline const std::map<std::string, std::string> kPlainLog = {{"NO_COLOR", "1"}};

// `brivel --data-dir DATA REST...`
inline std::vector<std::string> brivel(const std::filesystem::path& data,
                                       std::vector<std::string> rest) {
  std::vector<std::string> args{BRIVEL_BINARY, "--data-dir", data.string()};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

}  // namespace brivel::testing
