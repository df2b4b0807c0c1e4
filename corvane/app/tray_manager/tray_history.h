#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/features/clipboard/domain/entities/item_slice.h"
#include "foundation/stream/subscription.h"

namespace corvane {

// What the tray needs of the history: its newest items, changes, and the
// history's actions. Left empty, the tray shows an empty history. UI thread only.
struct TrayHistory {
  // The list in its order, shared with its state rather than copied; nothing
  // while the list is unknown (a failed build).
  std::function<std::optional<ItemSlice>()> items;
  std::function<foundation::Subscription(std::function<void()> onChange,
                                         std::function<void(std::exception_ptr)> onError)>
      watch;
  std::function<QCoro::Task<void>(ClipboardItem)> copyToClipboard;
  std::function<QCoro::Task<void>(std::string bundleId, ClipboardItem)> pasteToApp;
  std::function<QCoro::Task<void>()> clearHistory;
};

}  // namespace corvane
