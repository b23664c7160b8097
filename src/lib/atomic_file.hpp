#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace brivel {

// The folder a file at `target` lies in: its parent, or the working directory for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& target);

// Replacing a file so that readers find either its old contents or the new ones, never a part.
//
// The one fsync policy of the program (the backup export, the safety copy, the updater):
// - the contents go to a temporary file created exclusively in the target's directory
//   (`PREFIX` + six random characters + `SUFFIX`) with the requested mode, whatever the umask;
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
