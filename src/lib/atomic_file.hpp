#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace brivel {

// The folder a file at `target` lies in: its parent, or the working directory for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& target);

// How long a temporary file of an AtomicFile may stay unchanged before it counts as left behind
// by a writer that was killed: a writer that still runs keeps writing to its file.
inline constexpr std::chrono::seconds kStaleTemporaryAge = std::chrono::hours(24);

// Whether `name` is one an AtomicFile with `prefix` and `suffix` gives its temporary file:
// PREFIX, six ASCII letters or digits, SUFFIX.
bool is_temporary_name(std::string_view name, std::string_view prefix, std::string_view suffix);

// Deletes, in `directory`, the temporary files of `prefix` and `suffix` that a killed writer
// left behind (they may hold personal data): regular files with such a name, unchanged for
// `max_age`. Nothing else is touched, neither links nor other names. Each deletion is logged
// ("stale temporary file deleted"); a failure is logged and skipped. Returns how many went.
std::size_t remove_stale_temporaries(const std::filesystem::path& directory,
                                     std::string_view prefix, std::string_view suffix,
                                     std::chrono::seconds max_age = kStaleTemporaryAge);

// Replacing a file so that readers find either its old contents or the new ones, never a part.
//
// The one fsync policy of the program (the backup export, the safety copy, the updater):
// - the contents go to a temporary file created exclusively in the target's directory
//   (`PREFIX` + six random characters + `SUFFIX`) with the requested mode, whatever the umask;
//   no link is followed there, and a link at the target is replaced, not written through;
// - before that, stale temporary files of the same prefix and suffix in that directory are
//   deleted (remove_stale_temporaries);
// - `sync` flushes its data to disk (fsync) before `close` and `commit`; a failure of any step up
//   to and including the rename fails the write, and the temporary file is deleted;
// - after the rename, `commit` flushes the directory (fsync) so that the rename survives a
//   crash. A failure there is logged ("could not fsync the directory") and not reported: the
//   complete new file is in place either way.
//
// Every failure is a std::system_error with the operating system's error, so that each caller
// says in its own words which step failed.
class AtomicFile {
 public:
  AtomicFile(const std::filesystem::path& target, std::string_view prefix, std::string_view suffix,
             mode_t mode);
  ~AtomicFile();  // deletes the temporary file unless it was committed

  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  const std::filesystem::path& temp_path() const { return temp_path_; }
  int fd() const { return fd_; }

  // Writes every byte (retrying short writes and interruptions).
  void write(std::string_view bytes);
  // Flushes the data written so far to disk.
  void sync();
  // Closes the file; a failure here can be a late write error.
  void close();
  // Renames the closed file onto the target, then flushes the directory.
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path directory_;
  std::filesystem::path temp_path_;
  int fd_ = -1;
  bool committed_ = false;  // the temporary file is no longer ours to delete
};

}  // namespace brivel
