#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/stream/subscription.h"

namespace corvane {

// What the tray needs of the history: its newest items, changes, and the
// history's actions. Left empty, the tray shows an empty history.
struct TrayHistory {
  // The list in its order; nothing while the list is unknown (a failed build).
  std::function<std::optional<std::vector<ClipboardItem>>(std::size_t count)> newestItems;
  std::function<foundation::Subscription(std::function<void()> onChange,
                                         std::function<void(std::exception_ptr)> onError)>
      watch;
  std::function<QCoro::Task<void>(ClipboardItem)> copyToClipboard;
  std::function<QCoro::Task<void>(std::string bundleId, ClipboardItem)> pasteToApp;
  std::function<QCoro::Task<void>()> clearHistory;
};

}  // namespace corvane
