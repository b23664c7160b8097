/*
 * Locates, replaces and re-executes the program file for the updater. install_executable writes
 * the new release through AtomicFile and maps each step's std::system_error through install_error,
 * so a permission refusal becomes NotWritable and anything else becomes Install. check_replaceable
 * applies the same mapping earlier, from an access() probe. restart resolves the file from
 * /proc/self/exe and passes it to exec_program, which returns only on failure.
 */
#include "platform/updater/executable.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "lib/atomic_file.hpp"
#include "lib/log.hpp"
#include "platform/updater/updater_error.hpp"

namespace brivel::updater {
namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::updater";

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
  // For example "/usr/bin/app (deleted)" becomes "/usr/bin/app"; the mark is removed only at the
  // very end of the text.
  if (link.ends_with(kDeleted)) link.resize(link.size() - kDeleted.size());
  return link;
}

UpdaterError install_error(std::string_view what, const std::filesystem::path& path, int error,
                           const std::filesystem::path& directory) {
  // Only these three errno values count as a permission refusal. The message then names the folder
  // rather than `path`, because the folder is what the user cannot write.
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
  // A missing folder and any other access() failure are not reported here. errno is read straight
  // after access() fails, so it holds that call's code.
  if (std::filesystem::is_directory(directory, ec) &&
      ::access(directory.c_str(), W_OK | X_OK) != 0 &&
      (errno == EACCES || errno == EPERM || errno == EROFS)) {
    throw install_error("write to", directory, errno, directory);
  }
}

void install_executable(const std::filesystem::path& target,
                        std::span<const std::uint8_t> contents) {
  const std::filesystem::path directory = folder_of(target);
  // Each step, with the words its failure is reported in.
  auto step = [&directory](std::string_view what, const std::filesystem::path& path,
                           auto&& action) {
    try {
      action();
    } catch (const std::system_error& e) {
      throw install_error(what, path, e.code().value(), directory);
    }
  };
  std::optional<AtomicFile> file;
  // The temporary file is created in the target's folder, so a failure to create it is reported
  // against the folder rather than the target.
  step("write to", directory, [&] { file.emplace(target, ".brivel-update-", "", 0755); });
  const std::string_view bytes(reinterpret_cast<const char*>(contents.data()), contents.size());
  step("write", file->temp_path(), [&] { file->write(bytes); });
  step("sync", file->temp_path(), [&] { file->sync(); });
  step("write", file->temp_path(), [&] { file->close(); });
  // commit is the rename over `target`, the only step that changes it; a throw at any earlier step
  // leaves `target` untouched.
  step("replace", target, [&] { file->commit(); });
  log::info(kLogTarget, "update installed",
            {{"file", target.filename().string()}, {"bytes", contents.size()}});
}

std::string exec_program(const std::filesystem::path& program,
                         const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Flushes every C stdio output stream, since execv discards any buffered output not yet written.
  std::fflush(nullptr);
  ::execv(program.c_str(), args.data());
  // execv returns only on failure, so errno here holds the reason it refused.
  return std::strerror(errno);
}

std::string restart(const std::vector<std::string>& argv) {
  std::filesystem::path program;
  try {
    program = running_executable();
  } catch (const UpdaterError& e) {
    // The Install failure of running_executable is returned as text rather than thrown, keeping
    // the return-only-on-failure contract.
    return e.what();
  }
  log::info(kLogTarget, "restarting", {{"file", program.filename().string()}});
  std::string error = exec_program(program, argv);
  log::warn(kLogTarget, "restart failed", {{"error", error}});
  return error;
}

}  // namespace brivel::updater
