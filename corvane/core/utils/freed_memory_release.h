#pragma once

#include <memory>

#include "corvane/core/utils/debouncer.h"
#include "foundation/async/clock.h"

namespace corvane {

// Hands heap memory freed by large contents back to the system. The C
// library keeps freed pages in its arenas (one per thread that allocated), so
// without this the resident memory stays at its peak after a large copy has
// been stored or has left the history. UI thread only.
class FreedMemoryRelease {
 public:
  static constexpr int kDelayMs = 2000;

  explicit FreedMemoryRelease(std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  // Releases on a pool thread once kDelayMs have passed without another
  // request: by then the threads and listeners that held copies are done.
  void request();

  // Releases now, on the calling thread.
  static void releaseNow();

 private:
  Debouncer debouncer_;
};

}  // namespace corvane
