#pragma once

#include <functional>
#include <memory>

#include "foundation/export.h"

namespace foundation {

// A holder that keeps its newest write back for a while (one snapshot per
// burst of changes) registers how to hand it to the store now; the
// registration lasts while the returned token lives. The file store's close
// and the drain at quit call flushHeldWrites() first, so no state is lost.
// UI thread only.
TARVOLT_ENGINE_EXPORT std::shared_ptr<void> holdWrites(std::function<void()> flush);
TARVOLT_ENGINE_EXPORT void flushHeldWrites();

}  // namespace foundation
