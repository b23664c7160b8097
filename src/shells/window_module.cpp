#include "shells/window_module.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace brivel {
namespace {

int fail(const std::string& cause) {
  std::fprintf(stderr, "failed to run the Brivel application: the window could not be loaded: %s\n",
               cause.c_str());
  return 1;
}

// Writes all of `bytes` to `fd`; false with errno set on failure.
bool write_all(int fd, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// Drops the whole pages inside `bytes` (read-only data of the program file) from this process;
// they are read from the file again if ever touched.
void release_pages(std::span<const unsigned char> bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace

int run_window_module(const desktop::DesktopOptions& options) {
  // A memory file, not a file on disk: the module is always the one built into this program
  // (an update that replaced the program file cannot pair it with another), and nothing is left
  // behind. Close-on-exec: the restart after an update does not inherit it.
  const int fd = ::memfd_create("brivel-window", MFD_CLOEXEC);
  if (fd < 0) return fail(std::string("memfd_create: ") + std::strerror(errno));
  if (!write_all(fd, window_module_bytes())) {
    const int error = errno;
    ::close(fd);
    return fail(std::string("write: ") + std::strerror(error));
  }
  // The program's copy of the bytes is read once: its pages go back to the page cache instead of
  // counting against the window's memory beside the memory file's.
  release_pages(window_module_bytes());
  // The module is linked to bind its own symbols at once (-z now), so that a missing one is this
  // failure and not a crash later; the libraries it brings bind lazily (RTLD_NOW would bind all
  // of GTK's and WebKitGTK's at once, a cost the program never had). Kept loaded for the
  // process's life: the window ends the process.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  ::close(fd);  // the loader holds its own mapping
  if (module == nullptr) return fail(::dlerror());
  using Entry = int (*)(const desktop::DesktopOptions*);
  auto entry = reinterpret_cast<Entry>(::dlsym(module, "brivel_window_main"));
  if (entry == nullptr) return fail("the module has no entry point");
  return entry(&options);
}

}  // namespace brivel
