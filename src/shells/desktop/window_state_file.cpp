#include "shells/desktop/window_state_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "base/app_error.hpp"
#include "lib/log.hpp"
#include "lib/paths.hpp"

namespace brivel::desktop {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::desktop";
// A state file is a few dozen bytes; anything much larger is not one.
constexpr std::uintmax_t kMaxStateBytes = 4096;

AppError io_error(const fs::path& path) {
  return AppError::io(std::string(std::strerror(errno)) + ": " + path.string());
}

}  // namespace

WindowState load_window_state(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec == std::errc::no_such_file_or_directory) return {};
  std::optional<WindowState> state;
  if (!ec && size <= kMaxStateBytes) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.good() || in.eof()) state = parse_window_state(text);
  }
  if (!state) {
    log::warn(kLogTarget, "window state ignored", {{"file", file.filename().string()}});
    return {};
  }
  return *state;
}

void save_window_state(const fs::path& file, const WindowState& state) {
  create_private_directory(file.parent_path());
  const std::string text = window_state_text(state);
  const fs::path temporary = file.string() + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw io_error(temporary);
  const ssize_t written = write(fd, text.data(), text.size());
  const bool complete = written == static_cast<ssize_t>(text.size());
  const int saved_errno = errno;
  close(fd);
  if (!complete) {
    unlink(temporary.c_str());
    errno = written < 0 ? saved_errno : EIO;
    throw io_error(temporary);
  }
  if (rename(temporary.c_str(), file.c_str()) != 0) {
    const AppError error = io_error(file);
    unlink(temporary.c_str());
    throw error;
  }
}

}  // namespace brivel::desktop
