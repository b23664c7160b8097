// A read-only query straight on the engine's statement, for the queries that read thousands of
// rows (every check-in, every task): the column wrappers of the C++ layer cost more than the
// reading itself there. Errors are thrown as SQLite::Exception, like everywhere else.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

namespace brivel::db {

class RowReader {
 public:
  // Prepares `sql` on `db`, which must outlive the reader.
  RowReader(SQLite::Database& db, const char* sql) : handle_(db.getHandle()) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(handle_, sql, -1, &raw, nullptr);
    stmt_.reset(raw);
    if (rc != SQLITE_OK) throw SQLite::Exception(handle_, rc);
  }

  // Binds text to the parameter `index` (from 1), copied. Before the first step.
  void bind(int index, std::string_view value) {
    const int rc = sqlite3_bind_text(stmt_.get(), index, value.data(),
                                     static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw SQLite::Exception(handle_, rc);
  }

  // Moves to the next row; false once there is none.
  bool step() {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SQLite::Exception(handle_, rc);
  }

  // Column values of the current row. Text views live until the next step.
  bool is_null(int column) const { return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL; }
  std::int64_t int64(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
  std::string_view text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
    if (data == nullptr) return {};
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column))};
  }
  std::string string(int column) const { return std::string(text(column)); }
  std::optional<std::string> optional_string(int column) const {
    return is_null(column) ? std::nullopt : std::optional(string(column));
  }

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };
  sqlite3* handle_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

}  // namespace brivel::db
