/*
 * Implements the process-wide logger: a lazily created Logger holds a mutex, the active Filter,
 * the output stream and the colour flag. init reads BRIVEL_LOG and NO_COLOR into it. write checks
 * the filter, then builds the line outside the lock from a UTC timestamp and format_record, then
 * writes and flushes it under the lock. Filter::parse turns a comma-separated list into a default
 * level plus per-target directives, and Filter::enabled picks the level of the longest matching
 * target.
 */
#include "lib/log.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace brivel::log {
namespace {

// The outer none means the word is no level; an inner none means "off". Case is ignored, so
// "WARNING" gives Warn.
std::optional<std::optional<Level>> parse_level(std::string_view word) {
  std::string lower(word);
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "trace") return Level::Trace;
  if (lower == "debug") return Level::Debug;
  if (lower == "info") return Level::Info;
  if (lower == "warn" || lower == "warning") return Level::Warn;
  if (lower == "error") return Level::Error;
  if (lower == "off") return std::optional<Level>();
  return std::nullopt;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  return std::ranges::all_of(
      t, [](unsigned char c) { return std::isalnum(c) || c == '_' || c == ':' || c == '-'; });
}

bool target_matches(std::string_view prefix, std::string_view target) {
  if (!target.starts_with(prefix)) return false;
  return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

struct Logger {
  std::mutex mutex;
  Filter filter = Filter::fallback();
  std::FILE* out = stdout;
  bool colour = false;
};

Logger& logger() {
  static Logger instance;
  return instance;
}

std::string render_string(std::string_view s) {
  bool plain = !s.empty() && std::ranges::none_of(s, [](unsigned char c) {
    return c <= ' ' || c == '"' || c == '\\' || c == '=';
  });
  if (plain) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string_view level_colour(Level level) {
  switch (level) {
    case Level::Trace:
      return "\x1b[35m";
    case Level::Debug:
      return "\x1b[34m";
    case Level::Info:
      return "\x1b[32m";
    case Level::Warn:
      return "\x1b[33m";
    case Level::Error:
      return "\x1b[31m";
  }
  return "";
}

// Whole seconds in UTC with "Z". Formatting the time point itself would give local time: the
// formatting library converts it with localtime.
std::string utc_timestamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", utc);
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Trace:
      return "TRACE";
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warn:
      return "WARN";
    case Level::Error:
      return "ERROR";
  }
  return "INFO";
}

Filter Filter::fallback() { return *parse("info,brivel_lib=debug"); }

std::optional<Filter> Filter::parse(std::string_view text) {
  Filter filter;
  // Set by any non-empty part; a text of only commas or spaces yields none.
  bool any = false;
  while (true) {
    auto comma = text.find(',');
    // With no comma left, substr(0, npos) takes the rest of the text as the last part.
    std::string_view part = trim(text.substr(0, comma));
    if (!part.empty()) {
      auto eq = part.find('=');
      if (eq == std::string_view::npos) {
        if (auto level = parse_level(part)) {
          // A later bare level replaces an earlier one: "debug,warn" leaves Warn as the default.
          filter.default_level_ = *level;
        } else if (valid_target(part)) {
          // A bare target enables everything for it.
          filter.directives_.push_back({std::string(part), Level::Trace});
        } else {
          return std::nullopt;
        }
      } else {
        std::string_view target = trim(part.substr(0, eq));
        auto level = parse_level(trim(part.substr(eq + 1)));
        // An unknown level, or a target with characters other than letters, digits, _, : or -,
        // rejects the whole list, so init falls back.
        if (!level || !valid_target(target)) return std::nullopt;
        filter.directives_.push_back({std::string(target), *level});
      }
      any = true;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (!any) return std::nullopt;
  return filter;
}

bool Filter::enabled(Level level, std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& d : directives_) {
    // The >= lets a later directive of equal length win. With
    // "info,brivel_lib=debug,brivel_lib::db=off", target "brivel_lib::db::x" matches both
    // directives and takes the longer one, off. "brivel_libx" matches none and gets info.
    if (target_matches(d.target, target) && (!best || d.target.size() >= best->target.size())) {
      best = &d;
    }
  }
  std::optional<Level> threshold = best ? best->level : default_level_;
  // A none threshold means off, which disables every level.
  return threshold && level >= *threshold;
}

void init(Stream stream) {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  const char* env = std::getenv("BRIVEL_LOG");
  std::optional<Filter> parsed = env ? Filter::parse(env) : std::nullopt;
  // An unset or invalid BRIVEL_LOG gives the fallback filter.
  l.filter = parsed ? *parsed : Filter::fallback();
  l.out = stream == Stream::Stdout ? stdout : stderr;
  const char* no_colour = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset.
  bool colour_off = no_colour != nullptr && *no_colour != '\0';
  l.colour = !colour_off && isatty(fileno(l.out)) == 1;
}

bool enabled(Level level, std::string_view target) {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  return l.filter.enabled(level, target);
}

std::string format_record(Level level, std::string_view target, std::string_view message,
                          std::initializer_list<Field> fields, bool colour) {
  std::string line;
  if (colour) {
    // Level names are right-aligned to five characters, so "INFO" prints as " INFO" and the
    // targets line up.
    line += fmt::format("{}{:>5}\x1b[0m \x1b[2m{}:\x1b[0m ", level_colour(level), level_name(level),
                        target);
  } else {
    line += fmt::format("{:>5} {}: ", level_name(level), target);
  }
  line += message;
  for (const Field& f : fields) {
    line += ' ';
    line += colour ? fmt::format("\x1b[3m{}\x1b[0m=", f.name) : fmt::format("{}=", f.name);
    std::visit(
        [&line](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) {
            line += render_string(v);
          } else if constexpr (std::is_same_v<V, bool>) {
            line += v ? "true" : "false";
          } else {
            line += fmt::format("{}", v);
          }
        },
        f.value);
  }
  return line;
}

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
  Logger& l = logger();
  std::unique_lock lock(l.mutex);
  if (!l.filter.enabled(level, target)) return;
  // Colour and stream are copied under the lock so a concurrent init cannot change them
  // mid-record. The lock is then released while the line is formatted.
  bool colour = l.colour;
  std::FILE* out = l.out;
  lock.unlock();
  std::string line = utc_timestamp(std::chrono::system_clock::now());
  line += ' ';
  line += format_record(level, target, message, fields, colour);
  line += '\n';
  // Retaken so the write and the flush of one line happen together.
  lock.lock();
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

}  // namespace brivel::log
