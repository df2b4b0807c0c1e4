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
  // delay: how long the copies of a content may outlive the change that
  // asks for the release (in state snapshots still to be replaced, say).
  FreedMemoryRelease(foundation::Duration delay, std::shared_ptr<foundation::Clock> clock);

  // Releases on a pool thread once the delay has passed without another
  // request.
  void request();

  // Releases now, on the calling thread.
  static void releaseNow();

  // For the whole process, at its start: blocks of 1 MiB or more come from
  // the system and go back to it when freed. By default the C library raises
  // that limit after the first such block is freed, and then keeps up to
  // twice as much at the top of each thread's heap, where a release cannot
  // reach it. The host reaches it through corvane::configureProcess().
  static void configureProcess();

 private:
  Debouncer debouncer_;
};

}  // namespace corvane
