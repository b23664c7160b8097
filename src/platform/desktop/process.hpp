// The process service: starting the application afresh (after an update is installed).
#pragma once

#include <string>
#include <vector>

namespace brivel::desktop {

// Replaces the running program with a new start of the same executable (/proc/self/exe, so a
// binary replaced on disk starts in its new version) with `argv`, argv[0] included. Nothing is
// joined or flushed beyond the standard streams; the database file needs neither. Returns only
// when the operating system refused, with its error text.
std::string restart_process(const std::vector<std::string>& argv);

}  // namespace brivel::desktop
