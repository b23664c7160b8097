/*
 * Validates a task title by counting the characters of its trimmed form, so a title of only white
 * space fails as empty; the error names the title field.
 */
#include "logic/task_rules.hpp"

#include "base/app_error.hpp"
#include "logic/text.hpp"

namespace brivel {

void check_task_title(const std::string& title) {
  const std::size_t n = count_chars(trim_unicode(title));
  if (n < 1 || n > kMaxTaskTitleChars) {
    throw AppError::validation_field("title", "El título es obligatorio y debe tener entre 1 y " +
                                                  std::to_string(kMaxTaskTitleChars) +
                                                  " caracteres.");
  }
}

}  // namespace brivel
