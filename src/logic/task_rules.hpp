#pragma once

#include <cstddef>
#include <string>

namespace brivel {

// The longest title of a task, in characters after trimming; the backup checks share it.
inline constexpr std::size_t kMaxTaskTitleChars = 200;

// Throws the Validation error of `title` unless, trimmed, it has 1 to kMaxTaskTitleChars
// characters.
void check_task_title(const std::string& title);

}  // namespace brivel
