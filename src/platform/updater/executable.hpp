// The program file: replacing it atomically with a new release, and starting it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace brivel::updater {

// The file of the running program, from "/proc/self/exe". Throws UpdaterError (Install) when the
// link cannot be read.
std::filesystem::path running_executable();

// The program file named by the text of a "/proc/self/exe" link. Once the file a process started
// from was replaced, the kernel reads the link as the old, deleted file with " (deleted)"
// appended; the mark is dropped, so the answer names the file that now holds the new release.
std::filesystem::path program_file_from_link(std::string link);

// Replaces `target` by `contents` with mode 0755, atomically: a temporary file in the same
// directory is written, synced and renamed over `target`, then the directory is synced. Either
// `target` is the complete new file or it is unchanged, and no temporary file is left. Throws
// UpdaterError (Install) with "install failed: " and the reason, e.g. an unwritable directory.
void install_executable(const std::filesystem::path& target,
                        std::span<const std::uint8_t> contents);

// Replaces the running process with `program` started with `argv` (argv[0] included). Returns
// only when the operating system refused, with its error text.
std::string exec_program(const std::filesystem::path& program,
                         const std::vector<std::string>& argv);

// Starts the running program's file again with `argv`: after an installed update that is the new
// release (executing "/proc/self/exe" would start the old, replaced one). Standard streams are
// flushed; nothing else is joined or closed. Returns only when the restart failed, with the error.
std::string restart(const std::vector<std::string>& argv);

}  // namespace brivel::updater
