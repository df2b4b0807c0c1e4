/*
 * Turns bursts of release requests into one malloc_trim per quiet spell. The debouncer collapses
 * the burst, and the trim itself runs on a Qt pool thread. Outside glibc, release and process
 * setup compile to nothing.
 */
#include "corvane/core/utils/freed_memory_release.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvane {

FreedMemoryRelease::FreedMemoryRelease(foundation::Duration delay,
                                       std::shared_ptr<foundation::Clock> clock)
    : debouncer_(int(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()),
                 std::move(clock)) {}

void FreedMemoryRelease::request() {
  // Only the queuing is debounced; the trim runs off the thread that fires the timer.
  debouncer_.run([] { QThreadPool::globalInstance()->start([] { releaseNow(); }); });
}

void FreedMemoryRelease::releaseNow() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void FreedMemoryRelease::configureProcess() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace corvane
