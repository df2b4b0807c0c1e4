/*
 * Fakes for the clipboard history's collaborators. Each records what it was asked and can fail on
 * demand through an optional error text that is thrown as a foundation::Exception. The main one,
 * FakeLocalClipboardRepository, soft-deletes rows by setting deletedAt and recomputes the live
 * list from them. Every change it makes ends in publish, which pushes a freshly capped list to
 * each controller created by watchAll. The rest are small: an outbox, a clipboard whose changes
 * the test drives with capture and fail, a fixed device id, a counting cleanup, a permission stub
 * and a paste service with a set reply.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/analytics/analytics_service.h"
#include "corvane/core/clipboard_manager/base_clipboard_manager.h"
#include "corvane/core/domain/accessibility_repository.h"
#include "corvane/core/observability/observability_service.h"
#include "corvane/core/services/device_id_provider/device_id_provider.h"
#include "corvane/core/services/paste_to_app_service/paste_to_app_service.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_outbox_repository.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_repository.h"
#include "corvane/features/clipboard/domain/retention/retention_cleanup_service.h"
#include "foundation/errors/exception.h"
#include "foundation/stream/stream_controller.h"

#include "tests/fakes/recording_analytics.h"

namespace test_fakes {

// The live history in memory with the store's rules: one live item per
// content hash, the cap applied when a row is added, and every change
// published (at once) to the listeners of each cap.
class FakeLocalClipboardRepository : public corvane::LocalClipboardRepository {
 public:
  // deleteItem, trimToCap and the eviction in upsertWithLimit only set deletedAt, and liveList
  // filters those rows out.
  std::vector<corvane::ClipboardItem> rows;  // live and deleted, any order
  std::vector<std::pair<corvane::ClipboardItem, int>> upsertsWithLimit;
  std::vector<corvane::ClipboardItem> upserts;
  std::vector<std::string> deletes;
  std::vector<foundation::DateTime> expiryQueries;
  std::vector<int> trims;
  std::optional<std::string> upsertError, deleteError;
  // deleteItem throws for any id listed here, after recording it in deletes, so one id can fail
  // while others succeed.
  std::vector<std::string> deleteFailsFor;
  int clears = 0;

  QCoro::Task<void> clear() override {
    ++clears;
    rows.clear();
    publish();
    co_return;
  }
  foundation::Stream<corvane::ClipboardItemList> watchAll(int cap) override {
    // One controller per cap. The first watch of a cap seeds it with the current list, and later
    // watches of the same cap share that controller.
    auto& c = lists_[cap];
    if (!c) {
      c = std::make_unique<Controller>();
      c->add(liveList(cap));
    }
    return c->stream();
  }
  void failWatch(int cap, const std::string& error) {
    // watchAll creates the controller for cap if needed, so the error reaches that cap's stream
    // even if nothing watched it yet.
    watchAll(cap);
    lists_[cap]->addError(std::make_exception_ptr(foundation::Exception(error)));
  }
  QCoro::Task<void> upsertWithLimit(corvane::ClipboardItem item, int cap) override {
    upsertsWithLimit.emplace_back(item, cap);
    if (upsertError) throw foundation::Exception(*upsertError);
    // A cap of zero or less records the call and stores nothing.
    if (cap <= 0) co_return;
    // Another live row with the same contentHash wins and the item is dropped silently, keeping
    // one live item per hash; the same id passes and overwrites itself.
    if (holder(item) && holder(item)->id != item.id) co_return;
    // The cap is enforced only when this adds a new live row (an unknown id, or one whose row was
    // deleted); updating a live row never evicts.
    if (!find(item.id) || find(item.id)->deletedAt) {
      const auto live = liveList(1 << 30);
      if (static_cast<int>(live->size()) >= cap) {
        // Searching from the back of the newest-first list picks the oldest unpinned item; if all
        // are pinned the oldest pinned goes. Example: cap 2, live [B pinned, A] with B newer, so
        // adding C deletes A. Only one row is evicted per call.
        auto victim = std::find_if(live->rbegin(), live->rend(),
                                   [](const corvane::ClipboardItem& i) { return !i.isPinned; });
        const std::string id = victim != live->rend() ? victim->id : live->back().id;
        // The eviction takes the new item's updatedAt and is published along with the put below.
        find(id)->deletedAt = item.updatedAt;
      }
    }
    put(item);
    co_return;
  }
  QCoro::Task<void> trimToCap(int cap) override {
    trims.push_back(cap);
    auto live = liveList(1 << 30)->toVector();
    // Walks from the oldest item, deleting unpinned ones until the live count fits cap; pinned
    // ones stay, so the count can stay above cap. Example: cap 1, live [C, B pinned, A] newest
    // first; A is deleted, B skipped, C deleted, leaving B.
    for (auto it = live.rbegin(); it != live.rend() && cap > 0; ++it) {
      if (static_cast<int>(liveList(1 << 30)->size()) <= cap) break;
      if (!it->isPinned) find(it->id)->deletedAt = foundation::DateTime::utc(2025);
    }
    publish();
    co_return;
  }
  QCoro::Task<bool> upsert(corvane::ClipboardItem item) override {
    upserts.push_back(item);
    if (upsertError) throw foundation::Exception(*upsertError);
    // Unlike upsertWithLimit, a duplicate hash is reported as false, and no cap is applied.
    if (holder(item) && holder(item)->id != item.id) co_return false;
    put(item);
    co_return true;
  }
  QCoro::Task<void> deleteItem(std::string id) override {
    deletes.push_back(id);
    if (deleteError) throw foundation::Exception(*deleteError);
    if (std::count(deleteFailsFor.begin(), deleteFailsFor.end(), id))
      throw foundation::Exception("cannot delete " + id);
    // An unknown id is not an error; it is recorded and the unchanged list is published.
    if (auto* row = find(id)) row->deletedAt = foundation::DateTime::utc(2025);
    publish();
    co_return;
  }
  QCoro::Task<std::vector<corvane::ClipboardItem>> getAll() override {
    co_return liveList(1 << 30)->toVector();
  }
  QCoro::Task<int> getCount() override { co_return static_cast<int>(liveList(1 << 30)->size()); }
  QCoro::Task<std::vector<corvane::ClipboardItem>> getPotentiallyExpiredItems(
      foundation::DateTime cutoff) override {
    expiryQueries.push_back(cutoff);
    std::vector<corvane::ClipboardItem> out;
    const auto live = liveList(1 << 30);
    for (const auto& i : *live)
      if (!i.isPinned && !i.isSnippet && i.createdAt.isBefore(cutoff)) out.push_back(i);
    co_return out;
  }

  // Live items, newest created first.
  corvane::ClipboardItemList liveList(int cap) const {
    std::vector<corvane::ClipboardItem> live;
    for (const auto& r : rows)
      if (!r.deletedAt) live.push_back(r);
    // stable_sort keeps ties in createdAt in the order rows holds them.
    std::stable_sort(live.begin(), live.end(),
                     [](const auto& a, const auto& b) { return a.createdAt.isAfter(b.createdAt); });
    // Callers pass 1 << 30 to get the whole live list.
    if (static_cast<int>(live.size()) > cap) live.resize(cap);
    return corvane::makeItemList(std::move(live));
  }
  void put(const corvane::ClipboardItem& item) {
    if (auto* row = find(item.id)) {
      *row = item;
    } else {
      rows.push_back(item);
    }
    publish();
  }
  void publish() {
    // Each watched cap gets its own truncated list, so a watcher of cap 2 sees only the two newest
    // however many are added.
    for (auto& [cap, c] : lists_) c->add(liveList(cap));
  }
  // Counts distinct watched caps, not subscriptions: two watchAll(10) calls count once.
  int listeners() const { return static_cast<int>(lists_.size()); }
  bool watched(int cap) const { return lists_.count(cap) > 0; }

 private:
  using Controller = foundation::ReplayStreamController<corvane::ClipboardItemList>;
  corvane::ClipboardItem* find(const std::string& id) {
    for (auto& r : rows)
      if (r.id == id) return &r;
    return nullptr;
  }
  // Only live rows count, so a deleted row with the same hash does not block adding its content
  // again.
  const corvane::ClipboardItem* holder(const corvane::ClipboardItem& item) const {
    for (const auto& r : rows)
      if (!r.deletedAt && r.contentHash == item.contentHash) return &r;
    return nullptr;
  }
  std::map<int, std::unique_ptr<Controller>> lists_;
};

class FakeOutbox : public corvane::LocalClipboardOutboxRepository {
 public:
  std::vector<corvane::ClipboardOutbox> entries;
  std::optional<std::string> error;
  QCoro::Task<void> enqueue(corvane::ClipboardOutbox entry) override {
    if (error) throw foundation::Exception(*error);
    entries.push_back(std::move(entry));
    co_return;
  }
  QCoro::Task<void> clear() override {
    entries.clear();
    co_return;
  }
};

class FakeClipboardManager : public corvane::BaseClipboardManager {
 public:
  std::vector<corvane::ClipboardData> written;
  std::optional<std::string> writeError;
  int disposals = 0;

  // Feeds watchClipboard listeners only; written is untouched, so getClipboardContent still
  // returns what setClipboardContent stored.
  void capture(const corvane::ClipboardData& data) { changes_.add(data); }
  void fail(const std::string& error) {
    changes_.addError(std::make_exception_ptr(foundation::Exception(error)));
  }

  void initialize() override {}
  QCoro::Task<std::optional<corvane::ClipboardData>> getClipboardContent() override {
    co_return written.empty() ? std::nullopt : std::optional(written.back());
  }
  QCoro::Task<void> setClipboardContent(corvane::ClipboardData data) override {
    // Throws before recording, so written holds only successful writes.
    if (writeError) throw foundation::Exception(*writeError);
    written.push_back(std::move(data));
    co_return;
  }
  foundation::Stream<corvane::ClipboardData> watchClipboard() override { return changes_.stream(); }
  QCoro::Task<void> dispose() override {
    ++disposals;
    co_return;
  }

 private:
  foundation::StreamController<corvane::ClipboardData> changes_;
};

class FakeDeviceIdProvider : public corvane::DeviceIdProvider {
 public:
  std::string id = "device-1";
  QCoro::Task<std::string> getInstallationId() override {
    std::string copy = id;  // QCoro 0.8 would move from the member
    co_return copy;
  }
};

class FakeCleanupService : public corvane::RetentionCleanupService {
 public:
  int runs = 0;
  QCoro::Task<void> cleanupExpiredItems() override {
    ++runs;
    co_return;
  }
};

class FakeAccessibilityRepository : public corvane::AccessibilityRepository {
 public:
  bool granted = true;
  int requests = 0;
  QCoro::Task<bool> checkPermission() override { co_return granted; }
  QCoro::Task<bool> requestPermission() override {
    ++requests;
    co_return granted;
  }
  foundation::Stream<bool> permissionStatusStream() override { return {}; }
  void dispose() override {}
};

class FakePasteToAppService : public corvane::PasteToAppService {
 public:
  std::vector<std::string> pastes;
  bool reply = true;
  std::optional<std::string> error;
  QCoro::Task<bool> pasteToApp(std::string bundleId) override {
    // Recorded before error is checked, so a failing paste still appears in pastes.
    pastes.push_back(bundleId);
    if (error) throw foundation::Exception(*error);
    co_return reply;
  }
};

}  // namespace test_fakes
