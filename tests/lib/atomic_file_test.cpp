/*
 * Tests the atomic file writer and its helpers in a real temporary directory. One test checks the
 * temporary-name pattern: the prefix, exactly six letters or digits, then the suffix, with nothing
 * before or after. Another fills a directory with look-alike entries and runs one write, close and
 * commit cycle. It then checks that only old regular files matching the writer's own pattern are
 * gone. The last test checks that a symbolic link at the target is replaced rather than written
 * through. Each writer is used in the order write, close, commit.
 */
#include "lib/atomic_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace brivel {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Pushes the modification time back by `by`, so a fresh file looks as old as the case needs
// without any waiting.
void age(const fs::path& file, std::chrono::hours by) {
  fs::last_write_time(file, fs::last_write_time(file) - by);
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  // Only file names are kept, so the expected list does not depend on where the temporary
  // directory lives.
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // Directory iteration order is unspecified; sorting makes the comparison with a fixed list
  // stable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFileTest, TemporaryNamesArePrefixSixLettersOrDigitsAndSuffix) {
  struct Case {
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {".brivel-backup-aZ09xY.tmp", true},   {".brivel-backup-aZ09x.tmp", false},
      {".brivel-backup-aZ09xYz.tmp", false}, {".brivel-backup-aZ-9xY.tmp", false},
      {".brivel-backup-aZ09xY.json", false}, {"brivel-backup-aZ09xY.tmp", false},
      {".brivel-backup-aZ09xY.tmp~", false},
  };
  for (const Case& c : cases) {
    // Streaming the name makes a failure report which case broke.
    EXPECT_EQ(is_temporary_name(c.name, ".brivel-backup-", ".tmp"), c.matches) << c.name;
  }
}

// A writer killed before it deleted its temporary file (SIGKILL during an export) left it, with
// the person's data, beside the target for good.
TEST(AtomicFileTest, StaleTemporariesOfItsOwnPatternAreDeletedAtTheNextWrite) {
  TempDir tmp;
  const fs::path dir = tmp.path();
  auto make = [&](const std::string& name, std::chrono::hours old) {
    std::ofstream(dir / name) << "personal data";
    age(dir / name, old);
  };
  // The 25-hour file is expected to go and the 23-hour one to stay, so the staleness cutoff lies
  // between those two ages.
  make(".brivel-backup-old001.tmp", std::chrono::hours(25));   // stale: deleted
  make(".brivel-backup-new001.tmp", std::chrono::hours(23));   // a writer may still run
  make(".brivel-backup-old0011.tmp", std::chrono::hours(48));  // not the pattern
  make(".brivel-update-old001", std::chrono::hours(48));       // another writer's pattern
  make("notes.tmp", std::chrono::hours(48));                   // the user's
  // A directory and a symbolic link both match the name pattern and are old, yet the expected
  // listing keeps both. So only regular files are removed, and the link is neither deleted nor
  // followed to its target.
  fs::create_directory(dir / ".brivel-backup-dir001.tmp");     // not a regular file
  age(dir / ".brivel-backup-dir001.tmp", std::chrono::hours(48));
  std::ofstream(tmp.path() / "target-of-link") << "x";
  fs::create_symlink(tmp.path() / "target-of-link", dir / ".brivel-backup-lnk001.tmp");

  {
    // The cleanup checked below is expected to have happened by the end of this single write
    // cycle.
    AtomicFile file(dir / "copy.json", ".brivel-backup-", ".tmp", 0600);
    file.write("{}");
    file.close();
    file.commit();
  }
  EXPECT_EQ(names_in(dir),
            (std::vector<std::string>{".brivel-backup-dir001.tmp", ".brivel-backup-lnk001.tmp",
                                      ".brivel-backup-new001.tmp", ".brivel-backup-old0011.tmp",
                                      ".brivel-update-old001", "copy.json", "notes.tmp",
                                      "target-of-link"}));
  // A directory that does not exist is not an error; the count of removed files is simply zero.
  EXPECT_EQ(remove_stale_temporaries(dir / "missing", ".brivel-backup-", ".tmp"), 0u);
}

TEST(AtomicFileTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  TempDir tmp;
  std::ofstream(tmp.path() / "victim") << "precious";
  // The target starts as a link to `victim`, so a writer that opened the target path would
  // overwrite victim's text.
  fs::create_symlink(tmp.path() / "victim", tmp.path() / "copy.json");
  AtomicFile file(tmp.path() / "copy.json", ".brivel-backup-", ".tmp", 0600);
  file.write("{}");
  file.close();
  file.commit();
  // After commit the target is a regular file of its own, and the file the link pointed to keeps
  // its old content.
  EXPECT_FALSE(fs::is_symlink(tmp.path() / "copy.json"));
  std::ifstream victim(tmp.path() / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
}

}  // namespace
}  // namespace brivel
