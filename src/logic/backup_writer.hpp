// Writing a backup file's layout.
#pragma once

#include "logic/backup_file.hpp"
#include "logic/json_writer.hpp"

namespace brivel {

// Writes `file` through `w`: the envelope and then its data, every key (backup_keys) in the order
// of the file, the records in the order of their vectors, an absent optional field as null. The
// pauses and period notes are written from version 2 on; a file of version 1 has neither key. The
// caller finishes the writer. Throws what the writer throws: JsonTextError for text it refuses,
// the sink's errors.
void write_backup(PrettyJsonWriter& w, const BackupFile& file);

}  // namespace brivel
