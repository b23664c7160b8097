// The program file: replacing it atomically with a new release, and starting it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/updater/updater_error.hpp"

namespace brivel::updater {

// The file of the running program, from "/proc/self/exe". Throws UpdaterError (Install) when the
// link cannot be read.
std::filesystem::path running_executable();

// The program file named by the text of a "/proc/self/exe" link. Once the file a process started
// from was replaced, the kernel reads the link as the old, deleted file with " (deleted)"
// appended; the mark is dropped, so the answer names the file that now holds the new release.
std::filesystem::path program_file_from_link(std::string link);

// The failure of `what` ("write to", "replace", ...) on `path` with `error` (an errno value): a
// refusal of the file system's permissions (EACCES, EPERM, EROFS) is NotWritable, with a Spanish
// message naming `directory`, the program's folder, and what to do instead; anything else is
// Install with "install failed: cannot WHAT PATH: REASON".
UpdaterError install_error(std::string_view what, const std::filesystem::path& path, int error,
                           const std::filesystem::path& directory);

// Throws the NotWritable failure when this user may not create and rename files in the folder of
// `target`, so that nothing is downloaded for an install that cannot happen. Any other state of
// the folder is left to the install itself to report.
void check_replaceable(const std::filesystem::path& target);

// Replaces `target` by `contents` with mode 0755, atomically: a temporary file in the same
// directory is written, synced and renamed over `target`, then the directory is synced. Either
// `target` is the complete new file or it is unchanged, and no temporary file is left. Throws
// the failure of `install_error`.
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
