// Benchmarks of the commands on realistic data: each scenario runs in its own child process so its
// peak memory is its own; the table shows the median time of several runs and that peak.
//   brivel_data_bench [RUNS [WORD]]   WORD: run only the scenarios whose name contains it

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/format.h>

#include "app/setup.hpp"
#include "commands/router.hpp"
#include "data/dataset.hpp"
#include "db/database.hpp"
#include "db/state.hpp"
#include "lib/app_handle.hpp"
#include "lib/clock.hpp"
#include "lib/log.hpp"
#include "repo/rollover.hpp"
#include "support/fixed_clock.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Serves both for generating the data and as every command's fixed clock, so command results
// depend only on the data set.
constexpr Date kToday = Date::ymd(2026, 11, 9);

// Drops every event a command emits and reports no window as open, so commands run without a front
// end.
class BenchApp final : public AppHandle {
 public:
  void emit(std::string_view, const Json&) override {}
  bool has_window(std::string_view) const override { return false; }
};

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// CPU time (user + system) this process has used so far.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes the vector by value so sorting leaves the caller's samples alone; an even count averages
// the two middle values, so 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One table line. peak_kb holds ru_maxrss in kilobytes and is printed in MB, and a note of FAILED
// marks a run that produced no time.
struct Row {
  std::string name;
  std::string target;
  double median_ms = 0;
  long peak_kb = 0;
  std::string note;
};

// Runs `body` in a child process; the child writes its median (and a note) to a pipe.
Row in_child(const std::string& name, const std::string& target,
             const std::function<std::pair<double, std::string>()>& body) {
  // The rusage that wait4 returns belongs to this child alone, which is why each scenario's peak
  // memory is its own.
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    auto [ms, note] = body();
    std::string out = fmt::format("{}\n{}", ms, note);
    [[maybe_unused]] auto n = write(fds[1], out.data(), out.size());
    // _exit skips the destructors and exit handlers that the child inherited with its copy of the
    // parent.
    _exit(0);
  }
  // Closing the parent's write end lets the read loop see end of file once the child exits.
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Row row{name, target, 0, usage.ru_maxrss, ""};
  auto nl = text.find('\n');
  // A nonzero or abnormal exit, or text without the newline, gives a FAILED row with time 0; the
  // peak is kept either way.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || nl == std::string::npos) {
    row.note = "FAILED";
    return row;
  }
  row.median_ms = std::stod(text.substr(0, nl));
  row.note = text.substr(nl + 1);
  return row;
}

// The median time of `runs` calls of a command on the data set in `dir`, after one warm-up call.
Row command_row(const fs::path& dir, const std::string& name, const std::string& target,
                const std::string& command, const Json& args, int runs) {
  // The warm-up result is the only one checked and counted; the results of the timed calls are
  // ignored. A failing warm-up returns time 0 with an "error:" note, which in_child does not mark
  // FAILED, because the child still exits with 0.
  return in_child(name, target, [&]() -> std::pair<double, std::string> {
    BenchApp app;
    FixedClock clock(kToday);
    StartupTimes times;
    init_state(app, dir, times);
    const Command* cmd = find_command(command);
    CommandContext context{app, clock};
    CallOutcome warm = call_command(*cmd, context, args);
    if (warm.kind != CallOutcome::Kind::Ok) {
      return {0, "error: " + (warm.plain.empty() ? warm.value.dump() : warm.plain)};
    }
    std::vector<double> samples;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
      // Wall and CPU time are taken around each call only, so setup and the warm-up stay out of
      // the samples.
      auto t = Clock::now();
      const double c = process_cpu_ms();
      call_command(*cmd, context, args);
      cpu.push_back(process_cpu_ms() - c);
      samples.push_back(ms_since(t));
    }
    std::string note = fmt::format("CPU {:.2f} ms", median(cpu));
    if (warm.value.is_array()) note += fmt::format(", {} items", warm.value.size());
    return {median(samples), note};
  });
}

// CPU time (user + system) a running process has used so far, from /proc/PID/stat.
double cpu_ms_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces or a ')', so fields are read after the last
  // ')'; the +2 skips the parenthesis and the space, leaving field 3 (state) first.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
  long utime = 0, stime = 0;
  // Fields 14 and 15 are counted in clock ticks: 25 ticks at 100 per second give 250 ms.
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Wall time runs from before the spawn until "startup summary" appears on the child's output,
// within 30 seconds; a timeout returns a FAILED row at once. The child gets BRIVEL_LOG=info, while
// main set warn for this process.
Row headless_row(const fs::path& binary, const fs::path& dir, int runs) {
  std::vector<double> samples, cpu;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    auto t = Clock::now();
    testing::Child child({binary.string(), "--data-dir", dir.string(), "--headless"},
                         {{"NO_COLOR", "1"}, {"BRIVEL_LOG", "info"}});
    if (!child.wait_for_output("startup summary", std::chrono::seconds(30))) {
      return {"headless start-up to summary", "< 300 ms", 0, 0, "FAILED"};
    }
    samples.push_back(ms_since(t));
    // Read before SIGTERM, while /proc still has the child.
    cpu.push_back(cpu_ms_of(child.pid()));
    child.signal(SIGTERM);
    child.finish();
    rusage usage{};
    // RUSAGE_CHILDREN reports the largest resident size among all children this process has waited
    // for, including those of earlier scenarios, not just this run.
    getrusage(RUSAGE_CHILDREN, &usage);
    peak = std::max(peak, usage.ru_maxrss);
  }
  return {"headless start-up to summary", "< 300 ms", median(samples), peak,
          fmt::format("CPU {:.1f} ms", median(cpu))};
}

// `brivel --data-dir DIR call ARGS...` run `runs` times with `input` on standard input and its
// output thrown away: the median wall time, the median CPU time and the peak memory of one run.
Row cli_row(const std::string& name, const std::string& target, const fs::path& binary,
            const fs::path& dir, std::vector<std::string> call_args, const std::string& input,
            int runs) {
  // Input goes through a file so each run's standard input starts at its beginning, and output
  // goes to /dev/null so no reader is needed.
  testing::TempDir tmp;
  const fs::path input_file = tmp.path() / "input";
  std::ofstream(input_file) << input;
  std::vector<std::string> args{binary.string(), "--data-dir", dir.string(), "call"};
  args.insert(args.end(), call_args.begin(), call_args.end());
  std::vector<double> wall, cpu;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    auto t = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      int in = open(input_file.c_str(), O_RDONLY);
      int null = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      // execv takes the binary's path as given, with no PATH search; if it fails, the child exits
      // with 127 and the row becomes FAILED.
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 on this pid gives this run's own CPU time and peak, and the row keeps the largest peak
    // over the runs; wall time includes fork and exec.
    wait4(pid, &status, 0, &usage);
    wall.push_back(ms_since(t));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {name, target, 0, 0, "FAILED"};
    const auto ms = [](timeval v) { return v.tv_sec * 1000.0 + v.tv_usec / 1000.0; };
    cpu.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
    peak = std::max(peak, usage.ru_maxrss);
  }
  return {name, target, median(wall), peak, fmt::format("CPU {:.1f} ms", median(cpu))};
}

// 100 daily mark_missed challenges left alone for three years, rolled over in one go; and the
// sqlite3 shell inserting the same rows in one transaction, the engine's own floor.
std::vector<Row> rollover_rows(int runs, bool paused) {
  // The absence is built once in a base file, and each run copies it fresh, because a rollover
  // writes its marks and a second one on the same file would start from another state.
  testing::TempDir tmp;
  const int kChallenges = 100;
  const int kDays = 3 * 365;
  generate_absence(tmp.path(), kToday, kChallenges, kDays, paused);
  const fs::path base = tmp.path() / "brivel.sqlite3";
  auto copy_to = [&](const fs::path& dir) {
    fs::create_directories(dir);
    fs::copy_file(base, dir / "brivel.sqlite3", fs::copy_options::overwrite_existing);
  };

  Row rollover = in_child(
      paused ? "rollover after 3 years away, paused" : "rollover after 3 years away", "< 500 ms",
      [&]() -> std::pair<double, std::string> {
        std::vector<double> samples;
        std::vector<double> cpu;
        std::int64_t marked = 0;
        for (int i = 0; i < runs; ++i) {
          fs::path dir = tmp.path() / fmt::format("r{}", i);
          copy_to(dir);
          auto db = db::open(dir / "brivel.sqlite3").connection;
          // Only rollover_if_due is timed, not the copy or the open; marked keeps the count of the
          // last run.
          auto t = Clock::now();
          const double c = process_cpu_ms();
          marked = rollover_if_due(*db, kToday, "2026-11-09T08:15:00Z").periods_marked;
          cpu.push_back(process_cpu_ms() - c);
          samples.push_back(ms_since(t));
        }
        return {median(samples), fmt::format("CPU {:.2f} ms, {} rows", median(cpu), marked)};
      });
  if (paused) return {rollover};

  // The same rows as SQL text for the shell.
  fs::path sql = tmp.path() / "inserts.sql";
  {
    std::ofstream out(sql);
    out << "PRAGMA foreign_keys = ON;\nPRAGMA synchronous = NORMAL;\nBEGIN;\n";
    for (int c = 0; c < kChallenges; ++c) {
      // One row per day for every challenge gives 100 × 1095 = 109500 inserts, with period i on
      // the day 1095 − i days before kToday.
      for (int i = 0; i < kDays; ++i) {
        std::string day = format_date(*add_days(kToday, -kDays + i));
        out << fmt::format(
            "INSERT INTO checkins (challenge_id, period_index, period_start, period_end, status, "
            "marked_at, marked_on) VALUES ('absent-{:06}', {}, '{}', '{}', 'missed', "
            "'2026-11-09T08:15:00Z', '2026-11-09');\n",
            c, i, day, day);
      }
    }
    out << "COMMIT;\n";
  }
  std::vector<double> shell;
  for (int i = 0; i < runs; ++i) {
    fs::path dir = tmp.path() / fmt::format("s{}", i);
    copy_to(dir);
    auto t = Clock::now();
    // The shell runs through std::system in this process rather than in_child, so its time
    // includes the shell's start-up and its peak is left at 0.
    std::string cmd =
        fmt::format("sqlite3 '{}' < '{}'", (dir / "brivel.sqlite3").string(), sql.string());
    // A failing shell gives a FAILED floor, and the rollover row then gets no ratio.
    if (std::system(cmd.c_str()) != 0)
      return {rollover, {"sqlite3 shell, same inserts", "", 0, 0, "FAILED"}};
    shell.push_back(ms_since(t));
  }
  Row floor{"sqlite3 shell, same inserts", "floor", median(shell), 0, ""};
  // A rollover of 300 ms against a 200 ms shell reads 1.50x.
  rollover.note +=
      fmt::format(", {:.2f}x the shell (target <= 1.5x)", rollover.median_ms / floor.median_ms);
  return {rollover, floor};
}

}  // namespace
}  // namespace brivel::bench

int main(int argc, char** argv) {
  using namespace brivel;
  using namespace brivel::bench;
  setenv("BRIVEL_LOG", "warn", 1);
  log::init(log::Stream::Stderr);
  // The application binary is expected beside this benchmark's own executable, as an absolute path
  // for execv and the headless child.
  const fs::path binary = fs::absolute(fs::path(argv[0])).parent_path() / "brivel";
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;

  // Optional: a word that picks the scenarios to run by name, and BRIVEL_BENCH_DATA_DIR, a
  // folder that keeps the generated data set between runs (for profiling with `brivel call`).
  const std::string only = argc > 2 ? argv[2] : "";
  auto wanted = [&](std::string_view name) {
    return only.empty() || name.find(only) != std::string_view::npos;
  };
  // The optional is declared here so the temporary folder lasts until main returns, after every
  // scenario has used it.
  std::optional<testing::TempDir> temp;
  fs::path data_dir;
  if (const char* keep = std::getenv("BRIVEL_BENCH_DATA_DIR"); keep != nullptr && *keep != 0) {
    data_dir = keep;
  } else {
    data_dir = temp.emplace().path();
  }
  std::vector<Row> rows;
  // A kept folder that already has a database skips generation, so its table has no "generate data
  // set" row; generation runs in a child to keep its memory out of this process.
  if (!fs::exists(data_dir / "brivel.sqlite3")) {
    DatasetSpec spec;
    rows.push_back(in_child("generate data set", "", [&]() -> std::pair<double, std::string> {
      auto t = std::chrono::steady_clock::now();
      DatasetSize size = generate_dataset(data_dir, kToday, spec);
      return {ms_since(t), fmt::format("{} challenges, {} check-ins, {} tasks", size.challenges,
                                       size.checkins, size.tasks)};
    }));
  }

  // Going 364 days back gives a range of 365 days counting both ends: 2025-11-10 to 2026-11-09.
  const std::string year_ago = format_date(*add_days(kToday, -364));
  const std::string today = format_date(kToday);
  auto command = [&](const char* name, const char* target, const char* command, Json args) {
    if (wanted(name)) rows.push_back(command_row(data_dir, name, target, command, args, runs));
  };
  command("today_snapshot", "< 50 ms", "today_snapshot", Json::object());
  command("stats_overview, one year", "< 50 ms", "stats_overview",
          {{"range", {{"from", year_ago}, {"to", today}}}});
  command("stats_series weekly x1000", "< 500 ms", "stats_series",
          {{"granularity", "weekly"}, {"buckets", 1000}});
  command("stats_heatmap, 365 days", "< 20 ms", "stats_heatmap",
          {{"from", year_ago}, {"to", today}});
  command("list_tasks all", "", "list_tasks", {{"filter", "all"}});
  if (wanted("call app_info")) {
    rows.push_back(cli_row("call app_info", "", binary, data_dir, {"app_info"}, "", runs));
  }
  if (wanted("100 calls in a row")) {
    // What a script calling the program for each command waits: the total of 100 runs.
    auto t = std::chrono::steady_clock::now();
    // This makes 100 runs, and the row's time is replaced with the total wall time of the loop;
    // the CPU figure in the note stays a per-call median.
    Row row = cli_row("100 calls in a row", "", binary, data_dir, {"app_info"}, "", 100);
    row.median_ms = ms_since(t);
    row.note = "total; per call " + row.note;
    rows.push_back(row);
  }
  if (wanted("call --batch, 100 commands")) {
    std::string lines;
    // Each line is one command object ended by a newline, and all of them are fed on standard
    // input to one --batch call.
    for (int i = 0; i < 100; ++i)
      lines += std::string(R"({"cmd":"get_settings","args":{}})") + '\n';
    rows.push_back(
        cli_row("call --batch, 100 commands", "", binary, data_dir, {"--batch"}, lines, runs));
  }
  if (wanted("headless start-up to summary")) rows.push_back(headless_row(binary, data_dir, runs));
  if (wanted("rollover after 3 years away")) {
    for (Row& r : rollover_rows(std::max(3, runs / 2), false)) rows.push_back(r);
  }

  // The same commands with a pause in every challenge, against the figures without.
  if (wanted("paused")) {
    // The paused copy lives in its own temporary folder until this block ends, so the plain data
    // set stays without pauses.
    std::optional<testing::TempDir> paused_temp;
    const fs::path paused_dir = paused_temp.emplace().path();
    fs::copy_file(data_dir / "brivel.sqlite3", paused_dir / "brivel.sqlite3");
    rows.push_back(
        in_child("add a pause to each challenge", "", [&]() -> std::pair<double, std::string> {
          auto t = std::chrono::steady_clock::now();
          // Uses the default spec, as at generation, so pause n reaches challenge n; a kept data
          // folder made with another spec would not line up.
          const std::int64_t n = add_pauses(paused_dir, kToday, DatasetSpec{});
          return {ms_since(t), fmt::format("{} pauses", n)};
        }));
    std::vector<std::pair<Row, Row>> pairs;
    auto both = [&](const char* name, const char* command, Json args) {
      Row plain = command_row(data_dir, name, "", command, args, runs);
      Row paused =
          command_row(paused_dir, std::string(name) + ", paused", "<= 1.2x", command, args, runs);
      pairs.emplace_back(plain, paused);
    };
    both("today_snapshot", "today_snapshot", Json::object());
    both("stats_overview, one year", "stats_overview",
         {{"range", {{"from", year_ago}, {"to", today}}}});
    std::vector<Row> plain_rollover = rollover_rows(std::max(3, runs / 2), false);
    // Both calls rebuild the absence; only the rollover row ([0]) of each enters the pair, and the
    // plain run's shell floor is dropped.
    std::vector<Row> paused_rollover = rollover_rows(std::max(3, runs / 2), true);
    pairs.emplace_back(plain_rollover[0], paused_rollover[0]);
    for (auto& [plain, paused] : pairs) {
      // Reads the number after "CPU " in a note such as "CPU 12.34 ms, 5 items"; a note without it
      // counts as 0.
      const auto cpu_of = [](const Row& r) {
        return r.note.starts_with("CPU ") ? std::stod(r.note.substr(4)) : 0.0;
      };
      // A paused 6 ms against a plain 5 ms reads 1.20x, which sits exactly at the 1.2x target.
      paused.note +=
          fmt::format("; {:.2f}x the time and {:.2f}x the CPU without pauses",
                      paused.median_ms / plain.median_ms, cpu_of(paused) / cpu_of(plain));
      rows.push_back(plain);
      rows.push_back(paused);
    }
  }

  std::printf("%-32s %12s %10s %12s  %s\n", "scenario", "median ms", "target", "peak RSS MB",
              "note");
  for (const Row& r : rows) {
    std::printf("%-32s %12.2f %10s %12.1f  %s\n", r.name.c_str(), r.median_ms, r.target.c_str(),
                static_cast<double>(r.peak_kb) / 1024.0, r.note.c_str());
  }
  return 0;
}
