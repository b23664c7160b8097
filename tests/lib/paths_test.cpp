/*
 * Tests how the state directory is chosen from XDG_STATE_HOME and HOME. Each case sets or unsets
 * both variables through a guard that restores them afterwards. It then compares
 * resolve_state_dir's result with the expected path, or with no path at all.
 */
#include "lib/paths.hpp"

#include <stdlib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace brivel {
namespace {

// Sets (or, for nothing, unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  // An empty optional unsets the variable, which differs from setting it to empty text; the table
  // covers both.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Not owned: callers pass string literals, which outlive the object.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PathsTest, TheStateDirectoryFollowsTheXdgRules) {
  struct Case {
    std::optional<std::string> state_home;
    std::optional<std::string> home;
    std::optional<std::string> dir;
  };
  // An absolute XDG_STATE_HOME is used directly; otherwise HOME's .local/state is used. With HOME
  // unset or relative there is no directory.
  const Case cases[] = {
      {"/run/state", "/home/ana", "/run/state/com.dalvo.brivel"},
      {std::nullopt, "/home/ana", "/home/ana/.local/state/com.dalvo.brivel"},
      // A relative value is invalid by the XDG rules and ignored.
      {"state", "/home/ana", "/home/ana/.local/state/com.dalvo.brivel"},
      {"", "/home/ana", "/home/ana/.local/state/com.dalvo.brivel"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "relative", std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnv state_home("XDG_STATE_HOME", c.state_home);
    ScopedEnv home("HOME", c.home);
    const auto dir = resolve_state_dir();
    // The path is turned into text so a missing result and an expected one compare as optionals.
    EXPECT_EQ(dir ? std::optional(dir->string()) : std::nullopt, c.dir)
        << c.state_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace brivel
