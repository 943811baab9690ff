#pragma once
// Timing helpers for benchmarks that measure a floor beside the figure in the
// same run and report the ratio.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace benchclock {

// This thread's CPU time: on a loaded machine the wall clock also counts the
// time other processes held the core.
inline double NowNs() {
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
#else
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

inline double NowMicros() { return NowNs() * 1e-3; }
inline double NowSeconds() { return NowNs() * 1e-9; }

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace benchclock
