#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/clipboard_manager/base_clipboard_manager.h"
#include "corvane/core/domain/auth_repository.h"
#include "corvane/core/domain/settings_repository.h"
#include "corvane/core/services/device_id_provider/device_id_provider.h"
#include "corvane/core/utils/freed_memory_release.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_outbox_repository.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_repository.h"
#include "corvane/features/clipboard/domain/retention/retention_cleanup_service.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_state.h"
#include "foundation/async/clock.h"
#include "foundation/bloc/hydrated_cubit.h"

namespace corvane {

class SnapshotWriter;

// The history list: turns captured clipboard changes into stored items under
// the current user's settings and publishes the store's live list. Its
// snapshot ("ClipboardCubit") is encoded and written off the UI thread, once
// per burst of changes.
// UI thread only.
class ClipboardCubit : public foundation::HydratedCubit<ClipboardState> {
 public:
  static constexpr std::size_t kMaxPendingEvents = 50;
  // The retention cleanup runs shortly after start, off the start-up's path, then every 6
  // hours of the wall clock (a machine that slept gets its run soon after waking).
  static constexpr foundation::Duration kFirstCleanupDelay = std::chrono::seconds(10);
  static constexpr foundation::Duration kCleanupPeriod = std::chrono::hours(6);
  static constexpr foundation::Duration kCleanupCheckInterval = std::chrono::minutes(5);
  static constexpr foundation::Duration kReuseQuietPeriod = std::chrono::seconds(3);
  // The snapshot keeps the newest items only: it shows the history until the
  // store's list arrives, and the database holds all of it.
  static constexpr std::size_t kSnapshotItems = 100;
  // Its cost is bounded whatever the items' sizes: a write of it takes at most
  // kSnapshotMaxBytes in the state store's file. An item that takes more than
  // kSnapshotItemBytes there is carried without its large parts (its texts cut
  // to kCutTextBytes, enough for its row, no image bytes and no source
  // application icon) and restores as `partial`; one that takes more even so is
  // left out, and the items that would pass the whole bound are left out.
  static constexpr std::size_t kSnapshotMaxBytes = 256 * 1000;
  static constexpr std::size_t kSnapshotItemBytes = 16 * 1024;
  static constexpr std::size_t kCutTextBytes = 1024;
  // A burst of captures writes one snapshot: once the list has been quiet for
  // 2 s, at the latest 10 s after the first change not yet written.
  static constexpr foundation::Duration kSnapshotQuiet = std::chrono::seconds(2);
  static constexpr foundation::Duration kSnapshotMost = std::chrono::seconds(10);
  // Items of at least this many bytes (text, HTML and image together) give
  // their memory back to the system once they are stored or have left, after
  // the snapshot that may still hold them has been replaced.
  static constexpr std::size_t kLargeItemBytes = 1 << 20;
  static constexpr foundation::Duration kFreedMemoryDelay = kSnapshotMost + std::chrono::seconds(3);

  struct Collaborators {
    std::shared_ptr<DeviceIdProvider> deviceIdProvider;
    std::shared_ptr<AuthRepository> auth;
    std::shared_ptr<BaseClipboardManager> clipboardManager;
    std::shared_ptr<LocalClipboardRepository> store;
    std::shared_ptr<LocalClipboardOutboxRepository> outbox;
    std::shared_ptr<RetentionCleanupService> cleanup;
    std::shared_ptr<RetentionTracker> retentionTracker;
    std::shared_ptr<SettingsRepository> settings;
    std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
  };

  explicit ClipboardCubit(Collaborators collaborators);
  ~ClipboardCubit() override;

  // Deletes every item row; the list changes when the store publishes.
  QCoro::Task<void> clearClipboard();
  // Stops timers and subscriptions and the clipboard manager, then closes.
  QCoro::Task<void> closeAsync();
  void close() override;

  const std::string& currentUserId() const { return userId_; }
  const std::optional<UserSettings>& currentSettings() const { return settings_; }
  std::size_t pendingEvents() const { return pending_.size(); }

  // The snapshot object, with at most the first kSnapshotItems items of the
  // list, within the bounds above; nothing when it cannot be built. Reads no
  // more of a large item than it carries. Safe on any thread.
  // `stored`: a capture already stored that the state's list does not hold yet, carried first.
  static std::optional<foundation::Json> snapshotJson(const ClipboardState& state,
                                                      const ClipboardItem* stored = nullptr);
  std::optional<foundation::Json> toJson(const ClipboardState& state) override {
    return snapshotJson(state);
  }
  // A snapshot is waiting, being encoded or being handed to the store.
  bool snapshotBusy() const;
  // Items carried without their large parts come back `partial`.
  std::optional<ClipboardState> fromJson(const foundation::Json& json) override;

 protected:
  void onChange(const ClipboardState& current, const ClipboardState& next) override;

 private:
  QCoro::Task<void> initialize(std::weak_ptr<void> alive);
  void startPeriodicCleanup();
  void scheduleCleanup(foundation::DateTime due, foundation::Duration awakeLeft);
  void startClipboardWatcher();
  void startAuthWatcher();
  void startSettingsWatcherForUser(const std::string& userId);
  void onSettings(const std::optional<UserSettings>& settings);
  QCoro::Task<void> readSettingsAgain();
  QCoro::Task<void> drainPending(std::deque<ClipboardData> events, std::weak_ptr<void> alive);
  struct ListIndex;
  QCoro::Task<void> indexList(ClipboardItemList items, std::weak_ptr<void> alive);
  void purgeDeletedFromSnapshots(const ItemSlice& before, const ItemList& after);
  void ensureLocalItemsSubscription(std::optional<int> previousCap);
  void subscribeLocalItems(int cap);
  QCoro::Task<void> trimToCap(int cap);
  int cap() const;

  QCoro::Task<void> handleClipboardData(ClipboardData data);
  bool isSourceAppExcluded(const std::optional<SourceApp>& app) const;
  // False when the store failed (reported).
  QCoro::Task<bool> upsertClipboardItem(ClipboardItem item);
  void snapshotWithStored(ClipboardItem carried);
  // The stored item with its whole content; nothing when it is not live (or cannot be read).
  QCoro::Task<std::optional<ClipboardItem>> storedItem(const ClipboardItem& partial);
  QCoro::Task<void> enqueueOutboxCopy(std::string itemId);
  void stopWatching();
  void emitIfOpen(ClipboardState next);

  Collaborators c_;
  std::string userId_ = "anonymous";
  std::optional<UserSettings> settings_;
  bool settingsFailed_ = false;  // the settings' watch failed: asked for again at each copy
  std::deque<ClipboardData> pending_;
  std::string deviceId_;
  foundation::TimerHandle cleanupTimer_;
  foundation::Subscription authSub_;
  foundation::Subscription settingsSub_;
  foundation::Subscription itemsSub_;
  bool hasItemsSub_ = false;
  foundation::Subscription clipboardSub_;
  std::shared_ptr<SnapshotWriter> snapshots_;
  // Ids of the items the snapshots written since the last purge may hold.
  std::unordered_set<std::string> inSnapshots_;
  std::shared_ptr<const ListIndex> listIndex_;  // of the last list
  FreedMemoryRelease freedMemory_;
};

}  // namespace corvane
