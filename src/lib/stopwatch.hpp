#pragma once

#include <chrono>

namespace brivel {

// Measures elapsed time on the monotonic clock, reported as milliseconds in a double.
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}

  double elapsed_ms() const {
    std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start_;
    return d.count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace brivel
