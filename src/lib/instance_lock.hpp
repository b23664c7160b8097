// One running program per data directory. The window and `--headless` both run the background
// work (day tick, reminder, update check), so each holds an exclusive lock on DATA_DIR/brivel.lock
// for as long as it runs; `brivel call` starts no background work and takes none.
#pragma once

#include <filesystem>

namespace brivel {

// Which program holds the lock; written into the lock file with its process id so that a
// refused start can say who is in the way.
enum class Runner { Window, Headless };

// An acquired lock. The lock belongs to the open file, which the kernel releases when the
// process ends however it ends; the descriptor is close-on-exec, so a program that replaces
// itself (the restart after an update) lets go of it too.
class InstanceLock {
 public:
  InstanceLock() = default;
  explicit InstanceLock(int fd) : fd_(fd) {}
  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock file's name inside the data directory.
inline constexpr const char* kLockFile = "brivel.lock";

// Creates the data directory (mode 0700) when it is missing, takes the lock without waiting and
// records `runner` and this process's id in the file. Throws AppError: io when the directory or
// the file cannot be made, conflict when another program holds the lock, with a message that
// names it ("the Brivel window (process 4242) is already running on the data directory DIR;
// close it first, or use `brivel call` beside it").
InstanceLock acquire_instance_lock(const std::filesystem::path& data_dir, Runner runner);

}  // namespace brivel
