#include "platform/updater/executable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "platform/log.hpp"
#include "platform/updater/updater_error.hpp"

namespace brivel::updater {
namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::updater";

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the error that close may reveal (a delayed write failure).
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// A temporary file that deletes itself unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(const std::filesystem::path& directory) {
    std::string pattern = (directory / ".brivel-update-XXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) throw install_error("write to", directory, errno, directory);
    path_ = pattern;
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  void close_file() {
    int result = ::close(fd_);
    fd_ = -1;
    if (result != 0) throw install_error("write", path_, errno, path_.parent_path());
  }
  void commit() { committed_ = true; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  bool committed_ = false;
};

void write_all(const TempFile& file, std::span<const std::uint8_t> contents) {
  while (!contents.empty()) {
    ssize_t n = ::write(file.fd(), contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw install_error("write", file.path(), errno, file.path().parent_path());
    }
    contents = contents.subspan(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::filesystem::path running_executable() {
  std::error_code ec;
  std::filesystem::path link = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    throw UpdaterError(
        ErrorKind::Install,
        fmt::format("install failed: cannot find the running program: {}", ec.message()));
  }
  return program_file_from_link(link.string());
}

std::filesystem::path program_file_from_link(std::string link) {
  constexpr std::string_view kDeleted = " (deleted)";
  if (link.ends_with(kDeleted)) link.resize(link.size() - kDeleted.size());
  return link;
}

UpdaterError install_error(std::string_view what, const std::filesystem::path& path, int error,
                           const std::filesystem::path& directory) {
  if (error == EACCES || error == EPERM || error == EROFS) {
    return UpdaterError(
        ErrorKind::NotWritable,
        fmt::format("Brivel está instalado en {}, una carpeta en la que tu usuario no puede "
                    "escribir, así que no puede actualizarse solo. Instala la versión nueva con "
                    "el gestor de paquetes del sistema, como apt, o pide a quien administre el "
                    "equipo que la instale.",
                    directory.string()));
  }
  return UpdaterError(ErrorKind::Install, fmt::format("install failed: cannot {} {}: {}", what,
                                                      path.string(), std::strerror(error)));
}

void check_replaceable(const std::filesystem::path& target) {
  const std::filesystem::path directory = folder_of(target);
  // Creating the temporary file and renaming it need write and search access to the folder.
  std::error_code ec;
  if (std::filesystem::is_directory(directory, ec) &&
      ::access(directory.c_str(), W_OK | X_OK) != 0 &&
      (errno == EACCES || errno == EPERM || errno == EROFS)) {
    throw install_error("write to", directory, errno, directory);
  }
}

void install_executable(const std::filesystem::path& target,
                        std::span<const std::uint8_t> contents) {
  const std::filesystem::path directory = folder_of(target);
  TempFile temp(directory);
  write_all(temp, contents);
  if (::fsync(temp.fd()) != 0) throw install_error("sync", temp.path(), errno, directory);
  if (::fchmod(temp.fd(), 0755) != 0) {
    throw install_error("set the mode of", temp.path(), errno, directory);
  }
  temp.close_file();
  if (::rename(temp.path().c_str(), target.c_str()) != 0) {
    throw install_error("replace", target, errno, directory);
  }
  temp.commit();
  // The rename is durable only once the directory entry is on disk.
  Fd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0) {
    throw install_error("sync", directory, errno, directory);
  }
  if (dir.close() != 0) throw install_error("sync", directory, errno, directory);
  log::info(kLogTarget, "update installed",
            {{"file", target.filename().string()}, {"bytes", contents.size()}});
}

std::string exec_program(const std::filesystem::path& program,
                         const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(program.c_str(), args.data());
  return std::strerror(errno);
}

std::string restart(const std::vector<std::string>& argv) {
  std::filesystem::path program;
  try {
    program = running_executable();
  } catch (const UpdaterError& e) {
    return e.what();
  }
  log::info(kLogTarget, "restarting", {{"file", program.filename().string()}});
  std::string error = exec_program(program, argv);
  log::warn(kLogTarget, "restart failed", {{"error", error}});
  return error;
}

}  // namespace brivel::updater
