#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <ctime>
#include <string>

#include "foundation/log/log.h"

namespace bench {

// The calling thread's CPU time in milliseconds (the UI thread's, when called there).
inline double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A text of 1,000 bytes that starts with its number.
inline std::string itemText(int n) {
  std::string s = "item " + std::to_string(n) + ": ";
  while (s.size() < 1000) s += "lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
  s.resize(1000);
  return s;
}

// The programs' main: an event loop for the tasks, quiet logs.
inline int runBenchmarks(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  foundation::setStderrLogging(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
