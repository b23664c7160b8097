// A sink that keeps what the JSON writer wrote, and a driver of the writer from a JSON value, for
// the tests and the fuzz target that compare its output with the JSON library's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/app_error.hpp"
#include "logic/json_writer.hpp"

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

// Writes the values of `j` through `w`, one call per value as the backup writer makes them.
// Numbers are integers.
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
