#pragma once

#include <string_view>

// kVersion, generated from the version in CMakeLists.txt.
#include "lib/version.hpp"

// Product data fixed at build time.
namespace brivel::config {

inline constexpr std::string_view kProductName = "Brivel";
inline constexpr std::string_view kBundleId = "com.dalvo.brivel";
inline constexpr std::string_view kDatabaseFile = "brivel.sqlite3";
// The data directory's folder of safety copies, and the temporary file a backup is written to
// beside its target (".brivel-backup-XXXXXX.tmp").
inline constexpr std::string_view kBackupsFolder = "backups";
inline constexpr std::string_view kBackupTempPrefix = ".brivel-backup-";
inline constexpr std::string_view kBackupTempSuffix = ".tmp";

inline constexpr std::string_view kWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Brivel";
inline constexpr int kWindowWidth = 1100;
inline constexpr int kWindowHeight = 720;
inline constexpr int kWindowMinWidth = 900;
inline constexpr int kWindowMinHeight = 600;

// The operating system and processor this build targets.
#if defined(__APPLE__)
inline constexpr std::string_view kPlatform = "macos";
#elif defined(_WIN32)
inline constexpr std::string_view kPlatform = "windows";
#else
inline constexpr std::string_view kPlatform = "linux";
#endif

#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view kArch = "aarch64";
#else
inline constexpr std::string_view kArch = "unknown";
#endif

}  // namespace brivel::config
