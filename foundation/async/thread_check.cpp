/*
 * Compares the calling thread with the application object's thread or with a given owner id; the
 * failing path prints to stderr and aborts, and is built only when NDEBUG is not defined.
 */
#include "foundation/async/thread_check.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace foundation {

bool onUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

#ifndef NDEBUG
namespace {
[[noreturn]] void wrongThread(const char* where, const char* owner) {
  std::fprintf(stderr, "%s called off the %s thread\n", where, owner);
  // Flushed by hand because abort is not guaranteed to flush output streams.
  std::fflush(stderr);
  std::abort();
}
}  // namespace

void assertOnUiThread(const char* where) {
  if (!onUiThread()) wrongThread(where, "UI");
}

void assertOnThread(std::thread::id owner, const char* where) {
  if (std::this_thread::get_id() != owner) wrongThread(where, "owning");
}
#endif

}  // namespace foundation
