#include "shells/desktop/application_id.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace brivel::desktop {
namespace {

// The rules of a D-Bus well-known name, which GApplication requires of its id.
bool valid_bus_name(const std::string& name) {
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  std::size_t elements = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('.', start);
    if (end == std::string::npos) end = name.size();
    const std::string element = name.substr(start, end - start);
    if (element.empty() || (element[0] >= '0' && element[0] <= '9')) return false;
    for (char c : element) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    }
    ++elements;
    start = end + 1;
  }
  return elements >= 2;
}

const std::string kDefault = "/home/ana/.local/share/com.dalvo.brivel";

TEST(ApplicationIdTest, TheDefaultDataDirectoryIsTheBundleId) {
  EXPECT_EQ(application_id(kDefault, kDefault), "com.dalvo.brivel");
}

TEST(ApplicationIdTest, EveryOtherDirectoryHasANameOfItsOwn) {
  const std::string dirs[] = {
      "/tmp/brivel-e2e-a1b2c3",
      "/tmp/brivel-e2e-a1b2c4",
      "/home/ana/.local/share/com.dalvo.brivel/",
      "/home/ana/.local/share/com.dalvo.brivel2",
      "/datos con espacios/ñandú",
      kDefault,  // without a default directory to compare with
  };
  std::set<std::string> seen;
  for (const std::string& dir : dirs) {
    const std::string id = application_id(
        dir, dir == kDefault ? std::nullopt : std::optional<std::string_view>(kDefault));
    EXPECT_TRUE(id.starts_with("com.dalvo.brivel.d")) << id;
    EXPECT_EQ(id.size(), std::string("com.dalvo.brivel.d").size() + 16) << id;
    EXPECT_TRUE(valid_bus_name(id)) << id;
    EXPECT_TRUE(seen.insert(id).second) << dir;
    // The same directory always gives the same name: a second start finds the first.
    EXPECT_EQ(application_id(dir, std::string_view("/elsewhere")), id) << dir;
  }
  // Fixed across builds: FNV-1a of the path.
  EXPECT_EQ(application_id("", std::string_view("/x")), "com.dalvo.brivel.dcbf29ce484222325");
}

}  // namespace
}  // namespace brivel::desktop
