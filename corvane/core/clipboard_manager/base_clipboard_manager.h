#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "corvane/core/clipboard_manager/clipboard_data.h"
#include "foundation/stream/stream.h"

namespace corvane {

// Turns clipboard changes into ClipboardData and writes records back.
class BaseClipboardManager {
 public:
  virtual ~BaseClipboardManager() = default;
  // Starts watching; returns at once.
  virtual void initialize() = 0;
  virtual QCoro::Task<std::optional<ClipboardData>> getClipboardContent() = 0;
  virtual QCoro::Task<void> setClipboardContent(ClipboardData data) = 0;
  // A new view per call; a record with the hash of the one before it is dropped.
  virtual foundation::Stream<ClipboardData> watchClipboard() = 0;
  virtual QCoro::Task<void> dispose() = 0;
};

}  // namespace corvane
