#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "corvane/core/clipboard_manager/base_clipboard_manager.h"
#include "corvane/core/domain/accessibility_repository.h"
#include "corvane/core/services/device_id_provider/device_id_provider.h"
#include "corvane/core/services/paste_to_app_service/paste_to_app_service.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_outbox_repository.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_repository.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_state.h"
#include "foundation/async/clock.h"
#include "foundation/bloc/cubit.h"

namespace corvane {

// The selected item and the operations on one item. Outcomes travel in the
// state; no operation fails to its caller. UI thread only.
class ClipboardDetailCubit : public foundation::Cubit<ClipboardDetailState> {
 public:
  static constexpr foundation::Duration kPasteDelay = std::chrono::milliseconds(200);
  // The message of an edit onto content that another live item holds.
  static constexpr const char* kDuplicateEdit = "Another item already holds this content";

  struct Collaborators {
    std::shared_ptr<AccessibilityRepository> accessibility;
    std::shared_ptr<BaseClipboardManager> clipboardManager;
    std::shared_ptr<DeviceIdProvider> deviceIdProvider;
    std::shared_ptr<LocalClipboardOutboxRepository> outbox;
    std::shared_ptr<LocalClipboardRepository> store;
    std::shared_ptr<PasteToAppService> paste;
    std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
  };

  explicit ClipboardDetailCubit(Collaborators collaborators);

  // An item shown from the snapshot without its large parts is selected once
  // its whole content has been read from the store (never, when it is gone).
  void setClipboardItem(const ClipboardItem& item);
  void clearSelection();
  // The item with its whole content: itself, or for an item that lacks its
  // large parts (partial) the live item read from the store; nothing when the
  // store no longer holds it or cannot be read (logged). Every operation below
  // works on the whole item.
  QCoro::Task<std::optional<ClipboardItem>> wholeItem(ClipboardItem item);
  QCoro::Task<void> copyToClipboard(ClipboardItem item);
  QCoro::Task<void> handlePasteToApp(std::string bundleId, ClipboardItem item);
  QCoro::Task<void> togglePinClipboardItem(ClipboardItem item);
  QCoro::Task<void> deleteClipboardItem(ClipboardItem item);
  QCoro::Task<void> editClipboardItem(ClipboardItem item, std::string newText);

  // The hash a fresh capture of this content would get.
  static std::string computeContentHash(const std::string& content,
                                        const std::optional<std::string>& filePath,
                                        const std::optional<std::string>& html,
                                        const std::optional<foundation::Bytes>& imageBytes,
                                        ClipboardItemType type);
  static ClipboardItemType resolveClipboardItemType(const ClipboardItem& item,
                                                    const std::string& text);

 private:
  QCoro::Task<void> init(std::weak_ptr<void> alive);
  QCoro::Task<void> selectWhole(ClipboardItem item, std::uint64_t selection);
  // As wholeItem, but a failure is thrown: CacheException when the item is gone.
  QCoro::Task<ClipboardItem> requireWhole(ClipboardItem item);
  // False when the write failed (reported as "copy_to_clipboard").
  QCoro::Task<bool> writeToClipboard(ClipboardItem item);
  QCoro::Task<void> pasteSteps(std::string bundleId, ClipboardItem item);
  QCoro::Task<void> enqueueOutboxOp(ClipboardItem item, ClipboardOperationType type);
  // The selection when there is one, else the caller's item.
  ClipboardItem workingItem(const ClipboardItem& given) const;
  bool hasSelection() const;
  // The selection after an operation: the item when one was selected.
  std::optional<ValueWrapper<ClipboardItem>> selectionAfter(const ClipboardItem& updated) const;
  void update(const std::function<void(ClipboardDetailState&)>& change);

  Collaborators c_;
  std::string deviceId_;
  std::uint64_t selections_ = 0;  // counts selections, so a late read selects nothing
};

}  // namespace corvane
