#include "shells/desktop/application_id.hpp"

#include <cstdint>
#include <cstdio>

#include "lib/config.hpp"

namespace brivel::desktop {

std::string application_id(std::string_view data_dir, std::optional<std::string_view> default_dir) {
  std::string id(config::kBundleId);
  if (default_dir && *default_dir == data_dir) return id;
  // FNV-1a, 64 bits: stable across builds and machines, and plenty for telling apart the few
  // directories one user runs the program on.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : data_dir) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char element[20];
  std::snprintf(element, sizeof element, ".d%016llx", static_cast<unsigned long long>(hash));
  return id + element;
}

}  // namespace brivel::desktop
