#pragma once

#include <optional>

#include <SQLiteCpp/Statement.h>

namespace brivel::db {

// Binds the value to the parameter `index` (from 1), or NULL when there is none.
template <class T>
void bind_optional(SQLite::Statement& q, int index, const std::optional<T>& value) {
  if (value) {
    q.bind(index, *value);
  } else {
    q.bind(index);
  }
}

}  // namespace brivel::db
