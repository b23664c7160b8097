#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace brivel::cli {

// `brivel call CMD [JSON]`: one command through the router. The compact JSON result goes to
// `out` (exit 0), an AppError as compact JSON to `out` (exit 1), an unknown command or
// undecodable arguments as plain text to `err` (exit 2); each emitted event is a line
// "event NAME PAYLOAD" on `err`. A database that cannot be opened is an AppError like any other
// (exit 1). Text that is not valid UTF-8 is written with U+FFFD in its place.
int run_call(const std::filesystem::path& data_dir, const std::string& command,
             const std::optional<std::string>& args_json, std::ostream& out, std::ostream& err);

// `brivel call --batch`: one JSON line {"cmd":..., "args":{...}} per command from `in`; one
// output line each on `out`: {"ok":RESULT}, {"error":APPERROR} or {"error":"plain text"}, with
// events as {"event":NAME,"payload":...} lines in the order they happened. Blank lines are
// skipped; a line longer than kMaxArgumentBytes is answered with a decoding error without being
// kept. Exit 0 at the end of input; a database that cannot be opened is one {"error":APPERROR}
// line and exit 1, before any input is read. A line that cannot be written to `out` ends the
// batch at once with exit 1, the rest of the input unread.
int run_batch(const std::filesystem::path& data_dir, std::istream& in, std::ostream& out);

}  // namespace brivel::cli
