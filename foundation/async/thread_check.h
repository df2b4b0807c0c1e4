#pragma once

#include <thread>

#include "foundation/export.h"

namespace foundation {

// Debug-build checks for code that must run on one thread: called on another,
// they name the place on stderr and abort, so a wrong-thread call fails the
// test that makes it instead of racing quietly. Release builds check nothing.

// The UI thread is the one the QCoreApplication was made on; while none
// exists (before start-up, after quitting) every thread passes.
#ifdef NDEBUG
inline void assertOnUiThread(const char*) {}
inline void assertOnThread(std::thread::id, const char*) {}
#else
TARVOLT_ENGINE_EXPORT void assertOnUiThread(const char* where);
// For objects that own a thread of their own (a worker's loop).
TARVOLT_ENGINE_EXPORT void assertOnThread(std::thread::id owner, const char* where);
#endif

// Whether the caller is on the UI thread (true while no QCoreApplication exists).
TARVOLT_ENGINE_EXPORT bool onUiThread();

}  // namespace foundation
