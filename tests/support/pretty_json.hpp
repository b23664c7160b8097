// Drives the backup writer from a JSON value, for tests and the fuzz target that compare its
// output with the JSON library's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logic/backup_format.hpp"

namespace brivel::testing {

// Collects everything written, and counts the pieces it arrived in.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    text.append(bytes);
    ++writes;
  }
  std::string text;
  int writes = 0;
};

// Writes the values of `j` through `w`, as the export writes its records. Numbers are integers.
inline void write_json(PrettyJsonWriter& w, const Json& j) {
  switch (j.type()) {
    case Json::value_t::object:
      w.begin_object();
      for (const auto& [k, v] : j.items()) {
        w.key(k);
        write_json(w, v);
      }
      w.end_object();
      break;
    case Json::value_t::array:
      w.begin_array();
      for (const Json& v : j) write_json(w, v);
      w.end_array();
      break;
    case Json::value_t::string:
      w.string(j.get<std::string>());
      break;
    case Json::value_t::boolean:
      w.boolean(j.get<bool>());
      break;
    case Json::value_t::null:
      w.null();
      break;
    default:
      w.integer(j.get<std::int64_t>());
  }
}

}  // namespace brivel::testing
