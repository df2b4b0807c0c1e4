#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>

#include "corvane/core/utils/freed_memory_release.h"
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

// A memory figure of a process's status (this one when pid is 0) in kB; 0 when unknown.
inline long statusKb(long pid, const std::string& field) {
  std::ifstream status(pid ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return 0;
}

// Resident memory of a process (this one when pid is 0) in kB, its VmRSS; 0 when unknown.
inline long residentKb(long pid = 0) { return statusKb(pid, "VmRSS"); }

// The most resident memory the process has had since it started (VmHWM), in kB.
inline long peakResidentKb(long pid = 0) { return statusKb(pid, "VmHWM"); }

// The programs' main: the allocator set up as the program's main sets it (large
// blocks then come from and go back to the system, as they do there), an event
// loop for the tasks, quiet logs, then setUp. A QApplication for programs with
// widgets, offscreen unless a platform is set.
template <typename App = QCoreApplication>
int runBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {}) {
  corvane::FreedMemoryRelease::configureProcess();
  if constexpr (std::is_base_of_v<QGuiApplication, App>)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  App app(argc, argv);
  foundation::setStderrLogging(false);
  if (setUp) setUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
