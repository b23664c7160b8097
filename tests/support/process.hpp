// Runs the built `brivel` binary as a child process with pipes on its standard streams.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace brivel::testing {

// Exit status and everything collected from the child's standard output and error.
struct ProcessResult {
  int exit_code = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

class Child {
 public:
  // Starts `args` (args[0] is the program) with `env` added to the environment. `stdin_text` is
  // written and the pipe closed.
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
        const std::string& stdin_text = {}) {
    // Each pipe has a read end [0] and a write end [1]. The child reads in[0] and writes out[1]
    // and err[1], and the parent uses the opposite ends.
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      // Once the pipes sit on descriptors 0 to 2, the originals are closed. A leftover copy of
      // in[1] would keep the child's input from ever reaching end of file, and copies of the write
      // ends would do the same to the parent's reads.
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      // The variables are set only in the child, with overwrite 1 replacing any inherited value.
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      // execvp returns only on failure. _exit(127) then ends the child without running the
      // parent's atexit handlers or flushing its copied stdio buffers.
      execvp(argv[0], argv.data());
      _exit(127);
    }
    // The parent closes the child's ends so that end of file on out and err arrives when the child
    // exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!stdin_text.empty()) {
      [[maybe_unused]] auto n = write(in[1], stdin_text.data(), stdin_text.size());
    }
    // Closing the write end after the text lets the child read end of file on its input.
    close(in[1]);
    out_fd_ = out[0];
    err_fd_ = err[0];
  }

  // A child never reaped by finish is killed and waited for, so no zombie process is left behind.
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
    if (err_fd_ >= 0) close(err_fd_);
  }

  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads output until standard output contains `needle`; false after `timeout`.
  bool wait_for_output(const std::string& needle, std::chrono::milliseconds timeout) {
    // The deadline is fixed once, and each pump waits only for the time left. With a 500 ms
    // timeout and 300 ms already spent, the next poll waits 200 ms.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out_.find(needle) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      // When both pipes have closed, no more output can arrive, so the answer comes from what was
      // already collected.
      if (!pump(static_cast<int>(left.count()))) return out_.find(needle) != std::string::npos;
    }
    return true;
  }

  // Reads output until `done` holds for standard output so far; false after `timeout`.
  bool wait_until(const std::function<bool(const std::string&)>& done,
                  std::chrono::milliseconds timeout) {
    // Same loop as wait_for_output, with the caller's predicate in place of a substring search.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(out_)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (!pump(static_cast<int>(left.count()))) return done(out_);
    }
    return true;
  }

  // Reads output until standard error contains `needle`; false after `timeout`.
  bool wait_for_error_output(const std::string& needle, std::chrono::milliseconds timeout) {
    // Same loop as wait_for_output, searching standard error instead.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (err_.find(needle) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (!pump(static_cast<int>(left.count()))) return err_.find(needle) != std::string::npos;
    }
    return true;
  }

  void signal(int sig) { kill(pid_, sig); }
  pid_t pid() const { return pid_; }

  // Reads everything until both pipes close, then reaps the child.
  ProcessResult finish() {
    // A timeout of -1 makes poll block until data or a hangup arrives. The loop ends only when
    // both pipes are closed.
    while (pump(-1)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    ProcessResult r;
    // A child ended by a signal has no exit status and reports -1.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = out_;
    r.err = err_;
    return r;
  }

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // One poll round; false when both pipes are closed.
  bool pump(int timeout_ms) {
    std::vector<pollfd> fds;
    if (out_fd_ >= 0) fds.push_back({out_fd_, POLLIN, 0});
    if (err_fd_ >= 0) fds.push_back({err_fd_, POLLIN, 0});
    if (fds.empty()) return false;
    // A poll timeout or error reads nothing but still reports the pipes as open, leaving the
    // deadline check to the caller.
    if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return true;
    for (auto& p : fds) {
      // POLLHUP is included so that a closed pipe is read once, returns 0, and is then closed.
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      ssize_t n = read(p.fd, buf, sizeof buf);
      std::string& sink = p.fd == out_fd_ ? out_ : err_;
      if (n > 0) {
        sink.append(buf, static_cast<size_t>(n));
      } else {
        close(p.fd);
        (p.fd == out_fd_ ? out_fd_ : err_fd_) = -1;
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
};

// Starts the child and blocks until both of its output pipes close and it has been reaped.
inline ProcessResult run_process(const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& env = {},
                                 const std::string& stdin_text = {}) {
  Child child(args, env, stdin_text);
  return child.finish();
}

}  // namespace brivel::testing
