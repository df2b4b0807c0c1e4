#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/features/clipboard/data/datasources/clipboard_local_data_source.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_repository.h"
#include "foundation/async/clock.h"
#include "foundation/async/serial_gate.h"

namespace corvane {

// The history rules over the item data source. Writes are serialised, so the cap and the one
// live row per content hash hold when captures overlap. UI thread only.
class LocalClipboardStoreImpl : public LocalClipboardRepository {
 public:
  static constexpr int kDebounceMs = 100;

  explicit LocalClipboardStoreImpl(
      std::shared_ptr<ClipboardLocalDataSource> dataSource,
      std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  QCoro::Task<void> clear() override;
  foundation::Stream<ClipboardItemList> watchAll(int cap) override;
  QCoro::Task<void> upsertWithLimit(ClipboardItem item, int cap) override;
  QCoro::Task<void> trimToCap(int cap) override;
  QCoro::Task<bool> upsert(ClipboardItem item) override;
  QCoro::Task<void> deleteItem(std::string id) override;
  QCoro::Task<std::vector<ClipboardItem>> getAll() override;
  QCoro::Task<int> getCount() override;
  QCoro::Task<std::vector<ClipboardItem>> getPotentiallyExpiredItems(
      foundation::DateTime cutoff) override;

 private:
  foundation::Stream<ClipboardItemList> buildLiveList(int cap);
  // The steps below run inside the gate.
  QCoro::Task<std::optional<ClipboardItemModel>> liveWithHash(const ClipboardItem& item);
  QCoro::Task<bool> storeUnlessDuplicate(ClipboardItem item);
  QCoro::Task<void> deleteUnlocked(std::string id);
  static void logEvictions(int count);

  std::shared_ptr<ClipboardLocalDataSource> dataSource_;
  std::shared_ptr<foundation::Clock> clock_;
  std::map<int, foundation::Stream<ClipboardItemList>> listCache_;
  foundation::SerialGate writes_;
};

}  // namespace corvane
