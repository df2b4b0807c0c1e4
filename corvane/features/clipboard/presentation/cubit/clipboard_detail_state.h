#pragma once

#include <optional>
#include <variant>

#include "corvane/core/errors/value_wrapper.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

namespace corvane {

// Progress of an operation that yields no value.
using StatusWrapper = ValueWrapper<std::monostate>;

// The selected history item and the progress of the last operation of each
// kind; every field is absent at first.
struct ClipboardDetailState {
  std::optional<ValueWrapper<ClipboardItem>> clipboardItem;
  std::optional<StatusWrapper> deletionStatus;
  std::optional<StatusWrapper> editStatus;
  std::optional<StatusWrapper> pasteToAppStatus;
  std::optional<StatusWrapper> togglePinStatus;

  bool hasClipboardItem() const {
    return clipboardItem && clipboardItem->value() && !clipboardItem->value()->isEmpty() &&
           clipboardItem->isSuccess();
  }
  bool operator==(const ClipboardDetailState&) const = default;
};

}  // namespace corvane
