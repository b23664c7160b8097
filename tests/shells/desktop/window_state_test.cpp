/*
 * Tests the saved window state, which is a size plus a maximized flag. The checks cover parsing
 * its JSON text, writing it back, fitting a size between a minimum and the screen, and loading and
 * saving the state file. Parsing gives nullopt on any damage. Loading falls back to the
 * first-start state of 1100x720, not maximized, for a missing or unreadable file. Saving creates
 * missing directories with mode 0700 and the file with 0600, leaves no other file beside it, never
 * writes through symbolic links, and throws AppError when the directory cannot be made.
 */
#include "shells/desktop/window_state.hpp"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/app_error.hpp"
#include "shells/desktop/window_state_file.hpp"
#include "support/temp_dir.hpp"

namespace brivel::desktop {

// GoogleTest finds this by argument-dependent lookup and prints failures as, for example,
// "1920x1080 maximized" instead of raw bytes.
void PrintTo(const WindowState& s, std::ostream* os) {
  *os << s.size.width << "x" << s.size.height << (s.maximized ? " maximized" : "");
}

namespace {

using testing::TempDir;
namespace fs = std::filesystem;

constexpr WindowState kFirstStart{{1100, 720}, false};

// A default-constructed WindowState must equal the first-start state.
TEST(WindowStateTest, TheFirstStartOpensAt1100By720) { EXPECT_EQ(WindowState{}, kFirstStart); }

// Key order, surrounding whitespace and unknown extra keys do not matter. Integers beyond the int
// range are clamped: 99999999999999 becomes 2147483647 and -99999999999999 becomes -2147483648,
// which is spelt -2147483647 - 1 because 2147483648 itself does not fit an int literal.
TEST(WindowStateTest, ReadsTheStateFile) {
  struct Case {
    const char* text;
    WindowState state;
  };
  const Case cases[] = {
      {R"({"width":1300,"height":800,"maximized":false})", {{1300, 800}, false}},
      {R"({"maximized":true,"height":700,"width":1000})", {{1000, 700}, true}},
      {" {\"width\":1000,\"height\":700,\"maximized\":true,\"later\":[1]}\n", {{1000, 700}, true}},
      // Out of range is read as it stands; fitting it to the screen is the next step.
      {R"({"width":10,"height":-5,"maximized":false})", {{10, -5}, false}},
      {R"({"width":99999999999999,"height":-99999999999999,"maximized":false})",
       {{2147483647, -2147483647 - 1}, false}},
      {R"({"width":18446744073709551615,"height":600,"maximized":false})",
       {{2147483647, 600}, false}},
  };
  for (const Case& c : cases) {
    const auto state = parse_window_state(c.text);
    ASSERT_TRUE(state.has_value()) << c.text;
    EXPECT_EQ(*state, c.state) << c.text;
  }
}

// Any missing key, a wrong type (a string, a fraction, 1 for a boolean, null) or text after the
// object makes the whole file unread.
TEST(WindowStateTest, ADamagedStateFileIsNotRead) {
  for (const char* text : {
           "",
           "{",
           "not json",
           "[1100,720,false]",
           "null",
           R"({"width":1300,"height":800})",
           R"({"width":1300,"maximized":false})",
           R"({"width":"1300","height":800,"maximized":false})",
           R"({"width":1300.5,"height":800,"maximized":false})",
           R"({"width":1300,"height":800,"maximized":"yes"})",
           R"({"width":1300,"height":800,"maximized":1})",
           R"({"width":null,"height":800,"maximized":false})",
           "{\"width\":1300,\"height\":800,\"maximized\":false}garbage",
       }) {
    EXPECT_EQ(parse_window_state(text), std::nullopt) << text;
  }
}

// The written text is compact JSON ending in a newline, and it parses back to the same state.
TEST(WindowStateTest, TheTextReadsBack) {
  for (const WindowState& state : {kFirstStart, WindowState{{1920, 1080}, true}}) {
    const std::string text = window_state_text(state);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(parse_window_state(text), state) << text;
  }
  EXPECT_EQ(window_state_text({{1000, 700}, true}),
            "{\"width\":1000,\"height\":700,\"maximized\":true}\n");
}

// Each dimension is fitted on its own, to at least 900x600 and at most the screen when one is
// known. For example, 3000x700 on a 1280x1024 screen gives 1280x700. When the screen is smaller
// than the minimum, the minimum wins. The maximized flag passes through unchanged, which the inner
// loop checks both ways.
TEST(WindowStateTest, ASizeIsFittedBetweenTheMinimumAndTheScreen) {
  struct Case {
    WindowSize size;
    std::optional<WindowSize> screen;
    WindowSize fitted;
  };
  const Case cases[] = {
      {{1300, 800}, WindowSize{1920, 1080}, {1300, 800}},
      {{900, 600}, WindowSize{1920, 1080}, {900, 600}},
      {{899, 599}, WindowSize{1920, 1080}, {900, 600}},
      {{10, -5}, WindowSize{1920, 1080}, {900, 600}},
      {{3000, 2000}, WindowSize{1920, 1080}, {1920, 1080}},
      {{3000, 700}, WindowSize{1280, 1024}, {1280, 700}},
      {{1100, 720}, WindowSize{1024, 768}, {1024, 720}},
      {{2147483647, 2147483647}, WindowSize{1280, 1024}, {1280, 1024}},
      // A screen smaller than the minimum: the window cannot be smaller than that anyway.
      {{1100, 720}, WindowSize{800, 480}, {900, 600}},
      // No screen known: only the minimum applies.
      {{3000, 2000}, std::nullopt, {3000, 2000}},
      {{100, 100}, std::nullopt, {900, 600}},
  };
  for (const Case& c : cases) {
    for (const bool maximized : {false, true}) {
      const WindowState fitted = fit_window_state({c.size, maximized}, c.screen);
      EXPECT_EQ(fitted, (WindowState{c.fitted, maximized})) << c.size.width << "x" << c.size.height;
    }
  }
}

// A missing directory, truncated JSON, bytes that are not JSON, whitespace alone and a directory
// standing at the file's path all load as the first-start state.
TEST(WindowStateFileTest, AMissingOrDamagedFileGivesTheFirstStartsState) {
  TempDir tmp;
  EXPECT_EQ(load_window_state(tmp.path() / "none" / kWindowStateFile), kFirstStart);

  const fs::path file = tmp.path() / kWindowStateFile;
  for (const std::string& text :
       {std::string("{\"width\":13"), std::string("\xff\xfe"), std::string(5000, ' ')}) {
    // Truncating in binary mode makes each text replace the previous one exactly.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(load_window_state(file), kFirstStart) << text.size();
  }
  // A directory where the file should be.
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_EQ(load_window_state(file), kFirstStart);
}

// Saving into a directory that does not exist yet creates it, and a second save replaces the
// first.
TEST(WindowStateFileTest, ASavedStateIsReadBack) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "state" / "com.dalvo.brivel";
  const fs::path file = dir / kWindowStateFile;
  save_window_state(file, {{1234, 765}, true});
  EXPECT_EQ(load_window_state(file), (WindowState{{1234, 765}, true}));
  save_window_state(file, {{1000, 700}, false});
  EXPECT_EQ(load_window_state(file), (WindowState{{1000, 700}, false}));
  // Nothing of the temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  // Masking with 0777 keeps just the permission bits of st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A regular file where a directory is needed makes the save fail with an AppError rather than
  // silently.
  std::ofstream(tmp.path() / "blocker") << "x";
  EXPECT_THROW(save_window_state(tmp.path() / "blocker" / kWindowStateFile, {}), AppError);
}

// A link at the fixed temporary name (or at the file) had the state written through it,
// truncating whatever it named.
TEST(WindowStateFileTest, LinksAreNeverWrittenThroughAndStaleTemporariesGo) {
  // Symbolic links at both the fixed temporary name and the state file point at a file that must
  // stay untouched. After saving, the state file is a regular file and the target's text is
  // unchanged.
  TempDir tmp;
  const fs::path dir = tmp.path() / "state";
  const fs::path file = dir / kWindowStateFile;
  fs::create_directories(dir);
  const fs::path victim = tmp.path() / "victim";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, dir / "window.json.tmp");
  fs::create_symlink(victim, file);
  save_window_state(file, {{1000, 700}, false});
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(load_window_state(file), (WindowState{{1000, 700}, false}));
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");

  // A temporary file of a writer killed more than a day ago goes at the next start.
  const fs::path stale = dir / ".window.json-Ab12Cd.tmp";
  std::ofstream(stale) << "{";
  // Moving the write time back 25 hours makes the temporary older than a day, so the next load
  // removes it. The link at the fixed temporary name is left in place.
  fs::last_write_time(stale, fs::last_write_time(stale) - std::chrono::hours(25));
  EXPECT_EQ(load_window_state(file), (WindowState{{1000, 700}, false}));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::is_symlink(dir / "window.json.tmp"));
}

}  // namespace
}  // namespace brivel::desktop
