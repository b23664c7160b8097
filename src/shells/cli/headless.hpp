#pragma once

#include <filesystem>

namespace brivel::cli {

// `brivel --headless`: the start-up and background work of the application without a window,
// until SIGINT or SIGTERM, which end the process with status 0. Returns 1 when start-up failed,
// also when the window or another --headless runs on the same data directory (instance_lock).
int run_headless(const std::filesystem::path& data_dir);

}  // namespace brivel::cli
