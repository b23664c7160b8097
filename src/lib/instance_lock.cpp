/*
 * Takes the one-program-per-data-directory lock. It makes sure the data directory exists and is
 * writable, opens the lock file without following links, and takes a non-blocking exclusive flock
 * on it. The returned InstanceLock owns the descriptor, so the lock lasts until that object closes
 * it or the process ends. On success the holder's line is written into the file; on conflict that
 * line is read back and parsed to name the holder in the refusal.
 */
#include "lib/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/app_error.hpp"
#include "lib/paths.hpp"

namespace brivel {
namespace fs = std::filesystem;

namespace {

// Both the writer (runner_word) and the reader (parse_holder) use these words, so the two agree.
constexpr std::string_view kWindowWord = "window";
constexpr std::string_view kHeadlessWord = "headless";

std::string_view runner_word(Runner runner) {
  return runner == Runner::Window ? kWindowWord : kHeadlessWord;
}

// "window 4242" or "headless 4242", as the holder wrote it; nothing for anything else (an
// empty file while its holder is still writing it, a damaged one).
struct Holder {
  Runner runner;
  long pid;
};

// Trailing newlines and spaces are dropped, then the text splits at its first space. "window
// 4242\n" gives Window and 4242, while "window 42x", "window -1" or a lone "window" give none.
std::optional<Holder> parse_holder(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const auto space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view word = text.substr(0, space);
  const std::string_view number = text.substr(space + 1);
  Holder holder{};
  if (word == kWindowWord) {
    holder.runner = Runner::Window;
  } else if (word == kHeadlessWord) {
    holder.runner = Runner::Headless;
  } else {
    return std::nullopt;
  }
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), holder.pid);
  if (ec != std::errc() || end != number.data() + number.size() || holder.pid <= 0) {
    return std::nullopt;
  }
  return holder;
}

// Reads from offset 0 with pread, so the descriptor's position does not matter. It stops at end of
// file, on an error other than EINTR, or once 4096 bytes or more are read.
std::string read_all(int fd) {
  std::string text;
  char buffer[128];
  off_t offset = 0;
  while (text.size() < 4096) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
  return text;
}

std::string refusal(const std::optional<Holder>& holder, const fs::path& data_dir) {
  std::string who = "another Brivel program";
  if (holder) {
    who = holder->runner == Runner::Window ? "the Brivel window" : "`brivel --headless`";
    who += " (process " + std::to_string(holder->pid) + ")";
  }
  return who + " is already running on the data directory " + data_dir.string() +
         "; close it first, or use `brivel call` beside it";
}

}  // namespace

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  // Closes the descriptor this object held before taking the other's, so a lock assigned over is
  // released.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

InstanceLock acquire_instance_lock(const fs::path& data_dir, Runner runner) {
  create_private_directory(data_dir);
  require_writable_data_dir(data_dir);
  const fs::path path = data_dir / kLockFile;
  // Never through a link: whoever planted one would have the holder's line written into, and
  // truncate, the file it names.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ELOOP) {
    throw AppError::io(
        "the lock file is a symbolic link, which Brivel does not follow; remove it: " +
        path.string());
  }
  if (fd < 0) throw AppError::io(std::string(std::strerror(errno)) + ": " + path.string());
  // Wrapped before the flock so that every throw below closes the descriptor.
  InstanceLock lock(fd);
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0) {
    // Only EWOULDBLOCK means another program holds the lock; any other error is an I/O failure.
    if (errno != EWOULDBLOCK) {
      throw AppError::io(std::string(std::strerror(errno)) + ": " + path.string());
    }
    throw AppError(ErrorCode::Conflict, refusal(parse_holder(read_all(fd)), data_dir));
  }
  const std::string text = std::string(runner_word(runner)) + " " + std::to_string(getpid()) + "\n";
  // Who holds the lock only helps the message of a refused start: a failure here changes nothing.
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = pwrite(fd, text.data(), text.size(), 0);
  }
  return lock;
}

}  // namespace brivel
