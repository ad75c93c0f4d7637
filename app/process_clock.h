#pragma once
// The moment the program's own code began to run (static initialisation, just after the
// dynamic loader), for the start-up figure of the summary.

#include <chrono>

namespace app {

inline const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

/// Milliseconds since kProcessStart.
inline double millisecondsSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
      .count();
}

}  // namespace app
