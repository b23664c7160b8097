#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace brivel::log {

enum class Level { Trace, Debug, Info, Warn, Error };

std::string_view level_name(Level level);

// One named field of a record. Strings are copied; numbers keep their type.
struct Field {
  using Value = std::variant<std::string, std::int64_t, double, bool>;

  template <class T>
  Field(std::string_view field_name, T&& v)
      : name(field_name), value(to_value(std::forward<T>(v))) {}

  std::string_view name;
  Value value;

 private:
  template <class T>
  static Value to_value(T&& v) {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
      return v;
    } else if constexpr (std::is_integral_v<D>) {
      return static_cast<std::int64_t>(v);
    } else if constexpr (std::is_floating_point_v<D>) {
      return static_cast<double>(v);
    } else {
      return std::string(std::string_view(v));
    }
  }
};

// A parsed filter in the directive form "info,brivel_lib=debug": a bare level sets the default,
// "target=level" sets the level of every target whose module path starts with that target
// ("brivel_lib" covers "brivel_lib::db" but not "brivel_libx"); the longest match wins.
class Filter {
 public:
  // The filter used when the environment names none, or an invalid one.
  static Filter fallback();
  // None when the text is not a valid directive list.
  static std::optional<Filter> parse(std::string_view text);

  bool enabled(Level level, std::string_view target) const;

 private:
  struct Directive {
    std::string target;
    std::optional<Level> level;  // none: "off"
  };
  std::optional<Level> default_level_ = Level::Error;
  std::vector<Directive> directives_;
};

enum class Stream { Stdout, Stderr };

// Installs the process-wide logger: the filter from BRIVEL_LOG (or the fallback), colour unless
// NO_COLOR is set or the stream is not a terminal. Safe to call again (the last call wins).
void init(Stream stream = Stream::Stdout);

bool enabled(Level level, std::string_view target);

// Writes one record as a line: time (UTC, whole seconds, "2026-11-09T08:15:00Z"), level, target,
// message, then name=value fields.
// Thread-safe; records from different threads never interleave within a line.
void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

inline void debug(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  write(Level::Debug, target, message, fields);
}
inline void info(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  write(Level::Info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  write(Level::Warn, target, message, fields);
}

// Renders a record without colour, as `write` puts it after the timestamp. Exposed for tests.
std::string format_record(Level level, std::string_view target, std::string_view message,
                          std::initializer_list<Field> fields, bool colour);

}  // namespace brivel::log
