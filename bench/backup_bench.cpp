// Backup export and import at the record limits (5000 challenges, 200000 check-ins, 20000 tasks),
// their peak memory, and the floor the sqlite3 shell sets for inserting the same rows in one
// transaction.
//
// Every measured run happens in a child process of its own (fork), so that its peak resident
// memory (ru_maxrss) is its own; the child times itself on the monotonic clock and reports
// through a pipe. Counters: peak_rss_MB (the largest of the runs), cpu_ms (user and system time,
// a figure that a busy machine distorts less than wall time), file_MB, and for the import its
// phases read_check_ms and replace_ms (means over the runs).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "db/database.hpp"
#include "lib/log.hpp"
#include "logic/backup_reader.hpp"
#include "logic/backup_rules.hpp"
#include "logic/task_rules.hpp"
#include "repo/backup.hpp"

namespace brivel {
namespace {

namespace fs = std::filesystem;

constexpr Date kToday = Date::ymd(2026, 11, 9);
constexpr std::string_view kTimestamp = "2026-11-09T08:15:00Z";
constexpr int kChallenges = 5000;
constexpr int kCheckinsPerChallenge = 40;  // 200000 in all
constexpr int kTasks = 20000;

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// What one child run reports.
struct RunResult {
  double total_ms = 0;
  double phase_ms[2] = {0, 0};
  bool ok = false;
  double peak_rss_mb = 0;
  double cpu_ms = 0;  // user and system time of the run and the processes it waited for
};

// Runs `work` in a child process. `work` returns false on failure and may fill two phase times.
RunResult run_in_child(const std::function<bool(double phases[2])>& work) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    RunResult r;
    const auto start = std::chrono::steady_clock::now();
    try {
      r.ok = work(r.phase_ms);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "run failed: %s\n", e.what());
    }
    r.total_ms = ms_since(start);
    [[maybe_unused]] auto n = ::write(fds[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(fds[1]);
  RunResult r;
  if (::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r.ok = false;
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  r.peak_rss_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0;
  };
  r.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  return r;
}

std::string uuid(std::mt19937_64& rng) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string s(36, '-');
  for (int i = 0; i < 36; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    s[i] = kHex[rng() & 15];
  }
  s[14] = '4';
  s[19] = kHex[8 + (rng() & 3)];
  return s;
}

struct Paths {
  fs::path root;
  fs::path full_db;     // a database at the limits
  fs::path fitting_db;  // the largest mix whose export stayed under the former 20 MiB limit
  fs::path full_file;   // the backup of full_db
  fs::path fitting_file;
  fs::path shell_sql;  // the same rows as full_file, as SQL for the sqlite3 shell
};

// Fills `db_file` with `challenges` daily challenges of `marks` marks each (all their past
// periods are marked, so an import's rollover adds nothing) and `tasks` tasks, with ids and texts
// of the sizes the application produces. Writes the same inserts as SQL text to `sql` when given.
void generate(const fs::path& db_file, int challenges, int marks, int tasks,
              std::ostream* sql = nullptr) {
  std::mt19937_64 rng(20261109);
  db::Opened opened = db::open(db_file);
  SQLite::Database& db = *opened.connection;
  SQLite::Transaction tx(db);
  SQLite::Statement ch(db,
                       "INSERT INTO challenges (id, name, description, periodicity, "
                       "interval_days, start_date, end_date, total_periods, weekly_target, "
                       "missed_policy, archived_at, created_at, updated_at) VALUES (?1, ?2, ?3, "
                       "'daily', 1, ?4, NULL, 100, ?5, ?6, ?7, ?8, ?8)");
  SQLite::Statement ck(db,
                       "INSERT INTO checkins (id, challenge_id, period_index, period_start, "
                       "period_end, status, marked_at, marked_on) VALUES (?1, ?2, ?3, ?4, ?4, ?5, "
                       "?6, ?4)");
  SQLite::Statement tk(db,
                       "INSERT INTO tasks (id, title, notes, due_date, priority, completed_at, "
                       "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)");
  auto q = [](const std::string& s) { return "'" + s + "'"; };
  const std::string start = format_date(*add_days(kToday, -marks));
  std::int64_t checkin_id = 0;
  for (int i = 0; i < challenges; ++i) {
    const std::string id = uuid(rng);
    const std::string name = "Reto número " + std::to_string(i) + " de la lista";
    const bool described = i % 2 == 0;
    const std::string description = "Una descripción corta del reto " + std::to_string(i);
    const std::string policy = i % 3 == 0 ? "mark_missed" : "keep_pending";
    const bool archived = i % 10 == 0;
    const std::string created = "2026-0" + std::to_string(1 + i % 9) + "-15T10:20:30Z";
    ch.bind(1, id);
    ch.bind(2, name);
    described ? ch.bind(3, description) : ch.bind(3);
    ch.bind(4, start);
    i % 4 == 0 ? ch.bind(5, 3) : ch.bind(5);
    ch.bind(6, policy);
    archived ? ch.bind(7, std::string(kTimestamp)) : ch.bind(7);
    ch.bind(8, created);
    ch.exec();
    ch.reset();
    if (sql) {
      *sql << "INSERT INTO challenges (id, name, description, periodicity, interval_days, "
              "start_date, end_date, total_periods, weekly_target, missed_policy, archived_at, "
              "created_at, updated_at) VALUES ("
           << q(id) << ", " << q(name) << ", " << (described ? q(description) : "NULL")
           << ", 'daily', 1, " << q(start) << ", NULL, 100, " << (i % 4 == 0 ? "3" : "NULL") << ", "
           << q(policy) << ", " << (archived ? q(std::string(kTimestamp)) : "NULL") << ", "
           << q(created) << ", " << q(created) << ");\n";
    }
    for (int k = 0; k < marks; ++k) {
      const std::string day = format_date(*add_days(kToday, -marks + k));
      const std::string status = rng() % 5 == 0 ? "missed" : "done";
      const std::string marked_at = day + "T21:00:00Z";
      ck.bind(1, ++checkin_id);
      ck.bind(2, id);
      ck.bind(3, k);
      ck.bind(4, day);
      ck.bind(5, status);
      ck.bind(6, marked_at);
      ck.exec();
      ck.reset();
      if (sql) {
        *sql << "INSERT INTO checkins (id, challenge_id, period_index, period_start, period_end, "
                "status, marked_at, marked_on) VALUES ("
             << checkin_id << ", " << q(id) << ", " << k << ", " << q(day) << ", " << q(day) << ", "
             << q(status) << ", " << q(marked_at) << ", " << q(day) << ");\n";
      }
    }
  }
  constexpr const char* kPriorities[] = {"high", "medium", "low"};
  for (int i = 0; i < tasks; ++i) {
    const std::string id = uuid(rng);
    const std::string title = "Tarea pendiente número " + std::to_string(i);
    const bool noted = i % 2 == 1;
    const std::string notes = "Notas de la tarea " + std::to_string(i);
    const std::string due = format_date(*add_days(kToday, static_cast<int>(rng() % 700) - 350));
    const bool completed = i % 2 == 0;
    tk.bind(1, id);
    tk.bind(2, title);
    noted ? tk.bind(3, notes) : tk.bind(3);
    i % 5 == 0 ? tk.bind(4) : tk.bind(4, due);
    tk.bind(5, kPriorities[i % 3]);
    completed ? tk.bind(6, std::string(kTimestamp)) : tk.bind(6);
    tk.bind(7, std::string(kTimestamp));
    tk.exec();
    tk.reset();
    if (sql) {
      *sql << "INSERT INTO tasks (id, title, notes, due_date, priority, completed_at, created_at, "
              "updated_at) VALUES ("
           << q(id) << ", " << q(title) << ", " << (noted ? q(notes) : "NULL") << ", "
           << (i % 5 == 0 ? "NULL" : q(due)) << ", " << q(kPriorities[i % 3]) << ", "
           << (completed ? q(std::string(kTimestamp)) : "NULL") << ", "
           << q(std::string(kTimestamp)) << ", " << q(std::string(kTimestamp)) << ");\n";
    }
  }
  // The day has been rolled over, as in a running application.
  db.exec(
      "INSERT INTO settings VALUES ('last_rollover_on', '\"2026-11-09\"', '2026-11-09T08:00:00Z')");
  tx.commit();
}

void write_file_of(const fs::path& db_file, const fs::path& target) {
  db::Opened opened = db::open(db_file);
  const BackupFile backup = read_current_backup(*opened.connection, kToday, kTimestamp, "1.0.1");
  write_backup_file(backup, target, SizeLimit::Ignored);
}

const Paths& paths() {
  static const Paths p = [] {
    setenv("BRIVEL_LOG", "warn", 1);
    log::init();
    Paths out;
    std::string pattern = (fs::temp_directory_path() / "brivel-backup-bench-XXXXXX").string();
    out.root = ::mkdtemp(pattern.data());
    // The data sets take a few hundred megabytes; they go when the benchmarks end.
    static std::string cleanup_root;
    cleanup_root = out.root.string();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(cleanup_root, ec);
    });
    out.full_db = out.root / "full" / "brivel.sqlite3";
    out.fitting_db = out.root / "fitting" / "brivel.sqlite3";
    out.full_file = out.root / "full.json";
    out.fitting_file = out.root / "fitting.json";
    out.shell_sql = out.root / "inserts.sql";
    {
      std::ofstream sql(out.shell_sql);
      sql << "PRAGMA foreign_keys = ON;\nPRAGMA synchronous = NORMAL;\nBEGIN;\n";
      generate(out.full_db, kChallenges, kCheckinsPerChallenge, kTasks, &sql);
      sql << "COMMIT;\n";
    }
    // 5000 challenges and 20000 tasks left room for this many check-ins under 20 MiB.
    generate(out.fitting_db, kChallenges, 7, kTasks);
    write_file_of(out.full_db, out.full_file);
    write_file_of(out.fitting_db, out.fitting_file);
    ::malloc_trim(0);
    return out;
  }();
  return p;
}

void report(benchmark::State& state, const std::vector<RunResult>& runs, const fs::path& file) {
  double peak = 0;
  double cpu = 0;
  double phases[2] = {0, 0};
  for (const RunResult& r : runs) {
    if (!r.ok) state.SkipWithError("a run failed");
    peak = std::max(peak, r.peak_rss_mb);
    cpu += r.cpu_ms / static_cast<double>(runs.size());
    phases[0] += r.phase_ms[0] / static_cast<double>(runs.size());
    phases[1] += r.phase_ms[1] / static_cast<double>(runs.size());
  }
  state.counters["peak_rss_MB"] = peak;
  state.counters["cpu_ms"] = cpu;
  if (!file.empty()) {
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1048576.0;
  }
  if (phases[0] > 0) state.counters["read_check_ms"] = phases[0];
  if (phases[1] > 0) state.counters["replace_ms"] = phases[1];
}

// The export routine on its own connection, as the command runs it. `refused_expected`: the file
// is larger than the byte limit, so the export writes it completely and then refuses it (no data
// set here is, since the limit admits a file at every record limit).
void export_bench(benchmark::State& state, const fs::path& db_file, bool refused_expected) {
  const fs::path target = paths().root / "export.json";
  std::vector<RunResult> runs;
  for (auto _ : state) {
    RunResult r = run_in_child([&](double*) {
      db::Opened opened = db::open(db_file);
      try {
        export_backup(*opened.connection, target.string(), kToday, kTimestamp, "1.0.1");
        return !refused_expected;
      } catch (const AppError& e) {
        return refused_expected && e.message().starts_with("La copia generada ocupa");
      }
    });
    state.SetIterationTime(r.total_ms / 1000.0);
    runs.push_back(r);
  }
  report(state, runs, refused_expected ? fs::path() : target);
}

void BM_BackupExportAtLimits(benchmark::State& state) {
  export_bench(state, paths().full_db, false);
}
BENCHMARK(BM_BackupExportAtLimits)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

void BM_BackupExportFitting(benchmark::State& state) {
  export_bench(state, paths().fitting_db, false);
}
BENCHMARK(BM_BackupExportFitting)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// The write of a file at the limits without the size limit, as the safety copy does it.
void BM_BackupSafetyCopyAtLimits(benchmark::State& state) {
  const fs::path target = paths().root / "safety.json";
  std::vector<RunResult> runs;
  for (auto _ : state) {
    RunResult r = run_in_child([&](double*) {
      write_file_of(paths().full_db, target);
      return true;
    });
    state.SetIterationTime(r.total_ms / 1000.0);
    runs.push_back(r);
  }
  report(state, runs, target);
}
BENCHMARK(BM_BackupSafetyCopyAtLimits)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The import's work: read, structure and rules (phase 1), then the replacement transaction with
// its safety copy and rollover (phase 2), into a database that holds `existing` (copied fresh for
// every run). The file is read here as the import did when files at the limits were over the
// byte limit, without the size check, so the figures compare with the earlier ones;
// BM_BackupImportWidestAtLimits reads through the command's own read_backup_file.
void import_bench(benchmark::State& state, const fs::path& file, const fs::path* existing) {
  std::vector<RunResult> runs;
  int run = 0;
  for (auto _ : state) {
    const fs::path dir = paths().root / ("import-" + std::to_string(run++));
    fs::create_directories(dir);
    if (existing) fs::copy_file(*existing, dir / "brivel.sqlite3");
    {
      db::Opened warm = db::open(dir / "brivel.sqlite3");  // a migrated file, as at start-up
    }
    RunResult r = run_in_child([&](double phases[2]) {
      db::Opened opened = db::open(dir / "brivel.sqlite3");
      auto start = std::chrono::steady_clock::now();
      BackupFile backup = parse_backup(read_all(file));
      check_backup(backup);
      phases[0] = ms_since(start);
      start = std::chrono::steady_clock::now();
      SafetyCopyPlace safety{dir / "backups", kToday, {8, 15, 0}};
      ImportSummary s = replace_with_backup(*opened.connection, backup, "bench.json", kToday,
                                            kTimestamp, safety, "1.0.1");
      phases[1] = ms_since(start);
      return s.checkins == static_cast<std::int64_t>(backup.data.checkins.size());
    });
    state.SetIterationTime(r.total_ms / 1000.0);
    runs.push_back(r);
    fs::remove_all(dir);
  }
  report(state, runs, file);
}

void BM_BackupImportAtLimitsIntoEmpty(benchmark::State& state) {
  import_bench(state, paths().full_file, nullptr);
}
BENCHMARK(BM_BackupImportAtLimitsIntoEmpty)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

void BM_BackupImportAtLimitsOverFull(benchmark::State& state) {
  import_bench(state, paths().full_file, &paths().full_db);
}
BENCHMARK(BM_BackupImportAtLimitsOverFull)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

void BM_BackupImportFittingOverFull(benchmark::State& state) {
  import_bench(state, paths().fitting_file, &paths().full_db);
}
BENCHMARK(BM_BackupImportFittingOverFull)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// A backup at every record limit with every field at its widest in the export layout: the file the
// byte limit must admit. Names and titles have their most characters, each one a control
// character, which the file writes as a six-byte escape; ids are the application's UUIDs,
// timestamps the application's; numbers have their most digits (check-in ids up to the id limit,
// period indexes of five digits, as a challenge of 100000 periods has); every optional field that
// has a bounded value holds one (an end date rather than a number of periods, which is shorter).
// Descriptions and notes have no length limit, so they are left out: whatever they hold comes on
// top.
BackupFile widest_backup() {
  std::mt19937_64 rng(20261109);
  BackupFile file;
  file.format = kBackupFormat;
  file.version = kBackupVersion;
  file.exported_at = kTimestamp;
  file.app_version = "1.0.1";
  const std::string timestamp(kTimestamp);
  const std::string name(kMaxChallengeNameChars, '\x01');
  const std::string title(kMaxTaskTitleChars, '\x01');
  BackupData& d = file.data;
  for (std::size_t i = 0; i < kMaxBackupChallenges; ++i) {
    Challenge c;
    c.id = uuid(rng);
    c.fields.name = name;
    c.fields.periodicity = Periodicity::Custom;
    c.fields.interval_days = 365;
    c.fields.start_date = "1900-01-01";
    c.fields.end_date = "2100-12-31";
    c.fields.weekly_target = 7;
    c.fields.missed_policy = MissedPolicy::KeepPending;
    c.archived_at = c.created_at = c.updated_at = timestamp;
    d.challenges.push_back(std::move(c));
  }
  for (std::size_t i = 0; i < kMaxBackupCheckins; ++i) {
    Checkin k;
    k.id = kMaxBackupCheckinId - static_cast<std::int64_t>(i);
    k.challenge_id = d.challenges[i % kMaxBackupChallenges].id;
    k.period_index = 10000 + static_cast<std::int64_t>(i / kMaxBackupChallenges);
    k.period_start = k.period_end = k.marked_on = format_date(kToday);
    k.status = PeriodStatus::Missed;
    k.marked_at = timestamp;
    d.checkins.push_back(std::move(k));
  }
  for (std::size_t i = 0; i < kMaxBackupTasks; ++i) {
    Task t;
    t.id = uuid(rng);
    t.title = title;
    t.due_date = kToday;
    t.priority = Priority::Medium;
    t.completed_at = t.created_at = t.updated_at = timestamp;
    d.tasks.push_back(std::move(t));
  }
  d.settings = {Theme::System, false, "08:00"};
  return file;
}

// The file of widest_backup: its size, and the import command's own reading and checks of it
// followed by the replacement into an empty database (peak memory of the whole import).
void BM_BackupImportWidestAtLimits(benchmark::State& state) {
  const fs::path file = paths().root / "widest.json";
  if (!fs::exists(file)) {
    // In a child of its own, so that this process does not carry the records into every run.
    run_in_child([&](double*) {
      write_backup_file(widest_backup(), file, SizeLimit::Ignored);
      return true;
    });
    // For measuring the command itself: `brivel call import_backup` on a copy of the file.
    if (const char* keep = std::getenv("BRIVEL_BENCH_WIDEST_FILE")) {
      fs::copy_file(file, keep, fs::copy_options::overwrite_existing);
    }
  }
  std::vector<RunResult> runs;
  int run = 0;
  for (auto _ : state) {
    const fs::path dir = paths().root / ("widest-" + std::to_string(run++));
    { db::Opened created = db::open(dir / "brivel.sqlite3"); }
    RunResult r = run_in_child([&](double phases[2]) {
      db::Opened opened = db::open(dir / "brivel.sqlite3");
      auto start = std::chrono::steady_clock::now();
      const BackupFile backup = read_backup_file(file.string(), kToday);
      phases[0] = ms_since(start);
      start = std::chrono::steady_clock::now();
      SafetyCopyPlace safety{dir / "backups", kToday, {8, 15, 0}};
      ImportSummary s = replace_with_backup(*opened.connection, backup, "widest.json", kToday,
                                            kTimestamp, safety, "1.0.1");
      phases[1] = ms_since(start);
      return s.checkins == static_cast<std::int64_t>(kMaxBackupCheckins);
    });
    state.SetIterationTime(r.total_ms / 1000.0);
    runs.push_back(r);
    fs::remove_all(dir);
  }
  report(state, runs, file);
  state.counters["limit_MB"] = static_cast<double>(kMaxBackupBytes) / 1048576.0;
}
BENCHMARK(BM_BackupImportWidestAtLimits)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// The sqlite3 shell inserting the same rows as the import at the limits, in one transaction,
// into a fresh database with the application's schema.
void BM_SqliteShellFloorAtLimits(benchmark::State& state) {
  std::vector<RunResult> runs;
  int run = 0;
  for (auto _ : state) {
    const fs::path db_file = paths().root / ("shell-" + std::to_string(run++)) / "brivel.sqlite3";
    { db::Opened created = db::open(db_file); }
    RunResult r = run_in_child([&](double*) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        const int in = ::open(paths().shell_sql.c_str(), O_RDONLY);
        ::dup2(in, 0);
        ::execlp("sqlite3", "sqlite3", "-bail", db_file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    });
    state.SetIterationTime(r.total_ms / 1000.0);
    runs.push_back(r);
    SQLite::Database check(db_file.string(), SQLite::OPEN_READONLY);
    if (check.execAndGet("SELECT COUNT(*) FROM checkins").getInt() !=
        kChallenges * kCheckinsPerChallenge) {
      state.SkipWithError("the shell did not insert every row");
    }
    fs::remove_all(db_file.parent_path());
  }
  report(state, runs, paths().shell_sql);
}
BENCHMARK(BM_SqliteShellFloorAtLimits)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brivel
