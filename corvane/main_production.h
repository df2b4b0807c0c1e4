#pragma once

#include "corvane/export.h"

namespace corvane {

// The exit status of a process whose start-up failed.
constexpr int kStartupFailedExitCode = 1;

// For the whole process, first thing in the host's main(), before any thread starts: freed
// large blocks go back to the system (FreedMemoryRelease::configureProcess).
CORVANE_EXPORT void configureProcess();

// The library's entry: starts the application inside the running event loop
// and returns without waiting. When start-up fails, the event loop ends with
// kStartupFailedExitCode.
void main();

}  // namespace corvane

// The symbol the host's engine calls after loading the library.
extern "C" CORVANE_EXPORT void corvane_main();
