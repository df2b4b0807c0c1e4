#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <qcoro/qcorotask.h>

#include "corvane/features/clipboard/data/database/clipboard_item_entry.h"
#include "corvane/features/clipboard/data/models/clipboard_item_model.h"
#include "foundation/async/clock.h"
#include "foundation/stream/stream.h"
#include "platform/sqlite/database.h"

namespace corvane {

// A list of live items as one immutable value, cheap to pass to many listeners.
using ClipboardItemModels = std::shared_ptr<const std::vector<ClipboardItemModel>>;

// clipboard_db.sqlite: the history items and the outbox. Rows are turned into
// models on the database's worker, never on the UI thread. No query filters
// by user.
class ClipboardDatabase {
 public:
  static constexpr int kSchemaVersion = 2;
  static constexpr const char* kFileName = "clipboard_db.sqlite";
  static constexpr const char* kItems = "clipboard_item_entries";
  static constexpr const char* kOutbox = "clipboard_outbox_entries";

  // The application-support folder is asked for when the file first opens.
  explicit ClipboardDatabase(std::function<std::string()> applicationSupportDir,
                             std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  virtual ~ClipboardDatabase() = default;

  // Live rows, newest first, at most limit: when listened to and after every
  // write to the item table (not the outbox).
  foundation::Stream<ClipboardItemModels> watchAllEntries(int limit);
  // The same live query with each list turned into a value by convert, also
  // on the worker.
  template <typename F>
  auto watchAllEntriesAs(int limit, F convert)
      -> foundation::Stream<std::invoke_result_t<F, std::vector<ClipboardItemModel>&&>> {
    return db_.watch({kItems}, [limit, convert](platform::sqlite::Connection& c) {
      return convert(selectLive(c, limit));
    });
  }
  QCoro::Task<std::vector<ClipboardItemModel>> getAllEntries();
  QCoro::Task<int> getCountNonDeleted();
  // The live row with that hash. Should several be live, the one with the
  // preferred id wins, else the newest.
  QCoro::Task<std::optional<ClipboardItemModel>> getByContentHash(
      std::string contentHash, std::optional<std::string> preferredId = std::nullopt);
  QCoro::Task<bool> isLive(std::string id);
  // The oldest live unpinned row, else the oldest live row.
  QCoro::Task<std::optional<ClipboardItemModel>> getEvictionCandidate();
  // Live rows other than excludingId created in the same second as since or later.
  QCoro::Task<int> countLiveCreatedSince(foundation::DateTime since, std::string excludingId);
  QCoro::Task<void> upsertItem(ClipboardItemEntry row);
  // Soft delete: stamps deleted_at with now.
  QCoro::Task<void> deleteById(std::string id);
  // Every item row, live or deleted, of every user.
  QCoro::Task<void> clearAll();
  // Live, unpinned, non-snippet rows created before the cutoff's second, newest first.
  QCoro::Task<std::vector<ClipboardItemModel>> getPotentiallyExpiredItems(
      foundation::DateTime cutoff);
  QCoro::Task<void> upsertOutbox(ClipboardOutboxEntry row);
  QCoro::Task<void> clearOutbox();

  // Writes made while the hold lives publish one new list when it goes.
  platform::sqlite::NotificationHold holdNotifications() { return db_.holdNotifications(); }

  // Runs fn on the worker inside one transaction on the item table; its
  // watches re-run after the commit.
  QCoro::Task<void> itemTransaction(std::function<void(platform::sqlite::Connection&)> fn);
  static void upsertItemOn(platform::sqlite::Connection& c, const ClipboardItemEntry& row);
  static void deleteByIdOn(platform::sqlite::Connection& c, const std::string& id,
                           const foundation::DateTime& now);

  // Throws on unreadable metadata JSON or Base64 image text.
  static ClipboardItemModel entryToModel(const ClipboardItemEntry& entry);
  static ClipboardItemModel entryToModel(ClipboardItemEntry&& entry);
  static ClipboardItemEntry modelToCompanion(const ClipboardItemModel& model);

  // The source of deletion times.
  const foundation::Clock& clock() const { return *clock_; }

  static const char* createItemsTableSql();
  static const char* createOutboxTableSql();

 private:
  // Live rows, newest first, at most limit (all without one).
  static std::vector<ClipboardItemModel> selectLive(platform::sqlite::Connection& c,
                                                    std::optional<int> limit);

  std::shared_ptr<foundation::Clock> clock_;
  platform::sqlite::Database db_;
};

}  // namespace corvane
