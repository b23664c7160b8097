// Reading the bytes of a backup file into its records, strictly.
#pragma once

#include <string_view>

#include "logic/backup_file.hpp"

namespace brivel {

inline constexpr std::string_view kBackupStructureMessage =
    "El archivo de copia no contiene JSON válido o no tiene la estructura esperada.";

// Reads the bytes of a backup file: exactly one JSON value with nothing but white space after it,
// in the structure of the file (backup_shape). Every object refuses keys it does not list and keys
// given twice; required keys must be present and not null; optional keys may be absent or null;
// integers must be exact and within range; enumeration words and dates (real calendar dates,
// YYYY-MM-DD) must be valid. Any layout is accepted. The first problem found is thrown as the
// validation error kBackupStructureMessage with details {"cause": a description of the problem
// and where it is}. Throws nothing else.
BackupFile parse_backup(std::string_view bytes);

}  // namespace brivel
