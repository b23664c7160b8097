#pragma once

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

namespace brivel {

// Starts `work` on a new detached thread. The process cannot run without its background
// threads, so a refusal by the operating system ends it with "failed to spawn thread".
template <class F>
void spawn_detached(F&& work) {
  try {
    std::thread(std::forward<F>(work)).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", e.what());
    std::abort();
  }
}

}  // namespace brivel
