/*
 * Replaces the process with a fresh start of its executable. Once execv succeeds nothing after it
 * runs, so the log and the flush come first.
 */
#include "platform/desktop/process.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/log.hpp"

namespace brivel::desktop {

std::string restart_process(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  log::info("brivel_lib::platform::desktop", "restarting");
  // execv discards the old image without running exit handlers, so C stream buffers are flushed
  // here or their contents are lost.
  std::fflush(nullptr);
  execv("/proc/self/exe", args.data());
  std::string error = std::strerror(errno);
  log::warn("brivel_lib::platform::desktop", "restart failed", {{"error", error}});
  return error;
}

}  // namespace brivel::desktop
