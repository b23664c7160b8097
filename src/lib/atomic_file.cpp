/*
 * Replaces files through a temporary in the same directory and a rename, and sweeps up temporaries
 * that killed writers left behind. The constructor first deletes stale temporaries, then creates a
 * new one and sets its mode. Callers then run write, sync, close and commit in that order. The
 * destructor closes a still-open descriptor and unlinks the temporary unless commit renamed it.
 */
#include "lib/atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <system_error>
#include <utility>

#include "lib/log.hpp"

namespace brivel {
namespace {

constexpr std::string_view kLogTarget = "brivel_lib::lib::atomic_file";

[[noreturn]] void throw_errno(int error) { throw std::system_error(error, std::system_category()); }

std::string os_error_text(int error) {
  return std::error_code(error, std::system_category()).message();
}

}  // namespace

bool is_temporary_name(std::string_view name, std::string_view prefix, std::string_view suffix) {
  // These are the six characters mkostemps puts in place of XXXXXX; with prefix ".b-" and suffix
  // ".tmp" a match must be 3 + 6 + 4 = 13 bytes long.
  constexpr std::size_t kRandom = 6;
  if (name.size() != prefix.size() + kRandom + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix)) {
    return false;
  }
  for (const char c : name.substr(prefix.size(), kRandom)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

std::size_t remove_stale_temporaries(const std::filesystem::path& directory,
                                     std::string_view prefix, std::string_view suffix,
                                     std::chrono::seconds max_age) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return 0;  // a folder that is not there holds nothing stale
  // A file is stale when its mtime is at or before now minus max_age: with the 24-hour default,
  // one changed 25 hours ago is deleted and one changed 23 hours ago is kept.
  const std::time_t oldest = std::time(nullptr) - max_age.count();
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (!is_temporary_name(name, prefix, suffix)) continue;
    // Stat is relative to the open directory and does not follow links, so a symlink with a
    // matching name fails S_ISREG and is skipped rather than its target judged.
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_mtime > oldest) {
      continue;
    }
    if (::unlinkat(::dirfd(dir.get()), entry->d_name, 0) != 0) {
      log::warn(kLogTarget, "could not delete a stale temporary file",
                {{"file", std::string(name)}, {"error", os_error_text(errno)}});
      continue;
    }
    log::info(kLogTarget, "stale temporary file deleted", {{"file", std::string(name)}});
    ++removed;
  }
  return removed;
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

AtomicFile::AtomicFile(const std::filesystem::path& target, std::string_view prefix,
                       std::string_view suffix, mode_t mode)
    : target_(target), directory_(folder_of(target)) {
  remove_stale_temporaries(directory_, prefix, suffix);
  std::string pattern =
      (directory_ / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
  // Created exclusively (O_EXCL), so a link planted at the name fails the creation.
  fd_ = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) throw_errno(errno);
  temp_path_ = pattern;
  // A constructor that throws runs no destructor, so the descriptor and the file are cleaned up
  // here; errno is saved first because close and unlink may overwrite it.
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    ::close(std::exchange(fd_, -1));
    ::unlink(temp_path_.c_str());
    throw_errno(error);
  }
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_path_.c_str());
}

void AtomicFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      // An interrupted write is retried unchanged, and a short write drops the bytes already
      // written and loops for the rest.
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void AtomicFile::sync() {
  if (::fsync(fd_) != 0) throw_errno(errno);
}

void AtomicFile::close() {
  if (::close(std::exchange(fd_, -1)) != 0) throw_errno(errno);
}

void AtomicFile::commit() {
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) throw_errno(errno);
  // This is set before the directory fsync because after a successful rename the temporary name is
  // gone, so the destructor must not unlink it.
  committed_ = true;
  const int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) {
    log::warn(kLogTarget, "could not fsync the directory", {{"error", os_error_text(errno)}});
  }
  if (dir >= 0) ::close(dir);
}

}  // namespace brivel
