/*
 * Tests the lock that keeps two program instances off one data directory. acquire_instance_lock
 * either returns a held lock, which writes the runner kind and process id into the lock file, or
 * throws AppError. The error is a Conflict naming the holder, a plain refusal when the file's text
 * cannot be read as a holder, a refusal for a symbolic link at the lock file, or an Io error when
 * the directory cannot be made. The lock is released when the object holding it ends, and it is
 * not kept by programs the holder starts.
 */
#include "lib/instance_lock.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/app_error.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel {
namespace {

using testing::Child;
using testing::TempDir;
namespace fs = std::filesystem;

// The refusal a second acquisition gets while `held` is held.
AppError refusal(const fs::path& data, Runner second) {
  // The lock returned on success is a temporary and is dropped at once. The failing test still
  // gets an error back, so the caller's comparisons stay well-formed.
  try {
    acquire_instance_lock(data, second);
  } catch (const AppError& e) {
    return e;
  }
  ADD_FAILURE() << "the second lock was granted";
  return AppError::io("granted");
}

TEST(InstanceLockTest, ASecondProgramIsRefusedWithTheHolderNamed) {
  const std::string pid = std::to_string(getpid());
  struct Case {
    Runner holder;
    Runner second;
    std::string who;
  };
  // All four pairings of runner kinds are tried. Holder and second run in the same process, so
  // every message names this test's own process id.
  const Case cases[] = {
      {Runner::Window, Runner::Headless, "the Brivel window (process " + pid + ")"},
      {Runner::Headless, Runner::Window, "`brivel --headless` (process " + pid + ")"},
      {Runner::Headless, Runner::Headless, "`brivel --headless` (process " + pid + ")"},
      {Runner::Window, Runner::Window, "the Brivel window (process " + pid + ")"},
  };
  for (const Case& c : cases) {
    // A fresh directory per case; the previous case's lock ended with its loop iteration.
    TempDir tmp;
    InstanceLock held = acquire_instance_lock(tmp.path(), c.holder);
    ASSERT_TRUE(held.held());
    const AppError error = refusal(tmp.path(), c.second);
    EXPECT_EQ(error.code(), ErrorCode::Conflict);
    EXPECT_EQ(error.message(), c.who + " is already running on the data directory " +
                                   tmp.path().string() +
                                   "; close it first, or use `brivel call` beside it");
  }
}

TEST(InstanceLockTest, ALockIsFreeOnceItsHolderLetGo) {
  TempDir tmp;
  {
    InstanceLock first = acquire_instance_lock(tmp.path(), Runner::Window);
    // What an ended holder leaves behind in the file does not matter.
  }
  // Succeeds only because the first lock was released when its scope closed, whatever text it left
  // in the file.
  InstanceLock again = acquire_instance_lock(tmp.path(), Runner::Headless);
  EXPECT_TRUE(again.held());
  std::ifstream in(tmp.path() / kLockFile);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file holds the runner word, a space, the process id and a newline. Refused callers read
  // this text to name the holder.
  EXPECT_EQ(text, "headless " + std::to_string(getpid()) + "\n");

  // Moving hands the lock over; the moved-from object holds nothing.
  InstanceLock moved = std::move(again);
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(again.held());  // NOLINT(bugprone-use-after-move)
  // The moved-to object still holds the lock, so a further acquisition in the same process is
  // refused.
  EXPECT_THROW(acquire_instance_lock(tmp.path(), Runner::Window), AppError);
}

TEST(InstanceLockTest, AnUnreadableHolderGivesAPlainRefusal) {
  // Each text breaks the expected shape: it is empty, lacks the id, has a non-numeric or negative
  // id, uses an unknown word, or has trailing text.
  for (const char* text : {"", "window", "window abc", "browser 12", "window -3", "window 12 x"}) {
    TempDir tmp;
    InstanceLock held = acquire_instance_lock(tmp.path(), Runner::Window);
    // Only the file's text is overwritten while the lock stays held, so the refusal still happens
    // and only its wording changes.
    std::ofstream(tmp.path() / kLockFile, std::ios::trunc) << text;
    EXPECT_EQ(refusal(tmp.path(), Runner::Headless).message(),
              "another Brivel program is already running on the data directory " +
                  tmp.path().string() + "; close it first, or use `brivel call` beside it")
        << text;
  }
}

TEST(InstanceLockTest, AProgramStartedByTheHolderDoesNotKeepTheLock) {
  TempDir tmp;
  // Held through a pointer so it can be released while the child keeps running.
  auto held = std::make_unique<InstanceLock>(acquire_instance_lock(tmp.path(), Runner::Window));
  // The restart after an update replaces the program; any program it starts must not inherit.
  Child child({"/bin/sh", "-c", "echo started; exec sleep 5"});
  ASSERT_TRUE(child.wait_for_output("started", std::chrono::seconds(10)));
  held.reset();
  // Succeeds only if the still-running child does not keep the lock.
  EXPECT_TRUE(acquire_instance_lock(tmp.path(), Runner::Window).held());
  child.signal(SIGKILL);
  child.finish();
}

TEST(InstanceLockTest, ALinkAtTheLockFileIsRefusedAndItsTargetLeftAlone) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  const fs::path victim = tmp.path() / "victim.txt";
  std::ofstream(victim) << "precious\n";
  for (const fs::path& target : {victim, tmp.path() / "missing.txt"}) {
    // Both a link to an existing file and a dangling link are tried. The dangling case also checks
    // that nothing is created at the link's target.
    fs::remove(data / kLockFile);
    fs::create_symlink(target, data / kLockFile);
    try {
      acquire_instance_lock(data, Runner::Headless);
      ADD_FAILURE() << "the lock was taken through the link";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(),
                "the lock file is a symbolic link, which Brivel does not follow; remove it: " +
                    (data / kLockFile).string());
    }
  }
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious\n");
  EXPECT_FALSE(fs::exists(tmp.path() / "missing.txt"));
}

TEST(InstanceLockTest, TheDataDirectoryIsMadeOwnerOnly) {
  TempDir tmp;
  // Two missing directory levels: acquisition has to create the whole path.
  const fs::path data = tmp.path() / "new" / "com.dalvo.brivel";
  InstanceLock held = acquire_instance_lock(data, Runner::Headless);
  struct stat st {};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits, leaving only the permission bits to compare.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((data / kLockFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A regular file in the middle of the path makes creating the directory fail, which is reported
  // as an Io error with some message.
  std::ofstream(tmp.path() / "file") << "x";
  try {
    acquire_instance_lock(tmp.path() / "file" / "data", Runner::Window);
    ADD_FAILURE() << "a lock below a file was granted";
  } catch (const AppError& e) {
    EXPECT_EQ(e.code(), ErrorCode::Io);
    EXPECT_FALSE(e.message().empty());
  }
}

}  // namespace
}  // namespace brivel
