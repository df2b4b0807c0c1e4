#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <qcoro/qcorotask.h>

#include "corvane/core/storage/storage_health_cubit.h"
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
// by user. Called on the UI thread; a new live list is built on the worker and
// shares the items it has in common with the list before.
class ClipboardDatabase {
 public:
  static constexpr int kSchemaVersion = 2;
  static constexpr const char* kFileName = "clipboard_db.sqlite";
  static constexpr const char* kItems = "clipboard_item_entries";
  static constexpr const char* kOutbox = "clipboard_outbox_entries";

  // The application-support folder is asked for when the file first opens. Whether the file
  // can be used is told to health, when given.
  explicit ClipboardDatabase(std::function<std::string()> applicationSupportDir,
                             std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                             std::shared_ptr<StorageHealthCubit> health = nullptr);
  virtual ~ClipboardDatabase() = default;

  // Live rows, newest first, at most limit, then the pinned live rows beyond
  // them (a lowered limit leaves pinned rows there): when listened to and after
  // every write to the item table (not the outbox).
  foundation::Stream<ClipboardItemModels> watchAllEntries(int limit);
  // The same live query with each row turned into an Item by convertRow and
  // each list into a value by wrap, both on the worker. Converted rows are
  // kept between runs: a run reads and converts only the rows written since,
  // and wrap gets the kept rows shared (std::shared_ptr<const Item>), not copied.
  template <typename ConvertRow, typename Wrap>
  auto watchAllEntriesAs(int limit, ConvertRow convertRow, Wrap wrap) {
    using Item = std::invoke_result_t<ConvertRow, ClipboardItemModel&&>;
    auto cache = std::make_shared<LiveRowCache<Item>>();
    return db_.watch({kItems}, [limit, convertRow, wrap, cache](platform::sqlite::Connection& c) {
      return wrap(cache->refresh(c, liveRowids(c, limit),
                                 [&](ClipboardItemModel&& m) { return convertRow(std::move(m)); }));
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
  // Soft delete: stamps deleted_at with now and blanks the content (deleteByIdOn); then
  // checkpoints.
  QCoro::Task<void> deleteById(std::string id);
  // Every item row, live or deleted, of every user; then checkpoints.
  QCoro::Task<void> clearAll();
  // Empties the -wal file into the database (Connection::checkpoint): after a deletion by the
  // user no file holds the deleted content any more. Deletions that come with a capture (the
  // cap's) wait for the next checkpoint. Its failure is no error.
  QCoro::Task<void> checkpoint();
  // Live, unpinned, non-snippet rows created before the cutoff's second, newest first.
  QCoro::Task<std::vector<ClipboardItemModel>> getPotentiallyExpiredItems(
      foundation::DateTime cutoff);
  QCoro::Task<void> upsertOutbox(ClipboardOutboxEntry row);
  QCoro::Task<void> clearOutbox();

  // After the work queued so far; see platform::sqlite::Database::close.
  std::shared_future<void> close() { return db_.close(); }

  // Runs fn on the worker inside one transaction on the item table; its
  // watches re-run after the commit.
  QCoro::Task<void> itemTransaction(std::function<void(platform::sqlite::Connection&)> fn);
  static void upsertItemOn(platform::sqlite::Connection& c, const ClipboardItemEntry& row);
  // The row's texts are moved into the statement.
  static void upsertItemOn(platform::sqlite::Connection& c, ClipboardItemEntry&& row);
  // The one soft delete of every path (Delete, the retention cleanup, the cap): stamps
  // deleted_at and blanks the content columns; the row keeps its id, hash and times.
  static void deleteByIdOn(platform::sqlite::Connection& c, const std::string& id,
                           const foundation::DateTime& now);
  // The queries above, for a job or transaction that runs several of them.
  static int countLiveOn(platform::sqlite::Connection& c);
  static std::optional<ClipboardItemModel> liveByContentHashOn(
      platform::sqlite::Connection& c, const std::string& contentHash,
      const std::optional<std::string>& preferredId);
  static bool isLiveOn(platform::sqlite::Connection& c, const std::string& id);
  static std::optional<ClipboardItemModel> evictionCandidateOn(platform::sqlite::Connection& c);
  // The ids of the oldest live unpinned rows, oldest first, at most limit.
  static std::vector<std::string> oldestUnpinnedIdsOn(platform::sqlite::Connection& c, int limit);
  static int countLiveCreatedSinceOn(platform::sqlite::Connection& c,
                                     const foundation::DateTime& since,
                                     const std::string& excludingId);

  // Throws on unreadable metadata JSON or Base64 image text.
  static ClipboardItemModel entryToModel(const ClipboardItemEntry& entry);
  static ClipboardItemModel entryToModel(ClipboardItemEntry&& entry);
  static ClipboardItemEntry modelToCompanion(const ClipboardItemModel& model);
  static ClipboardItemEntry modelToCompanion(ClipboardItemModel&& model);

  // The source of deletion times.
  const foundation::Clock& clock() const { return *clock_; }

  static const char* createItemsTableSql();
  static const char* createOutboxTableSql();

 private:
  // The converted live rows of one watch by rowid, on the database's worker.
  template <typename Item>
  class LiveRowCache {
   public:
    template <typename Convert>
    std::vector<std::shared_ptr<const Item>> refresh(platform::sqlite::Connection& c,
                                                     const std::vector<std::int64_t>& rowids,
                                                     Convert convert) {
      const auto changed = c.rowsChangedSince(kItems, seen_);
      if (changed) {
        for (const std::int64_t rowid : *changed) rows_.erase(rowid);
      } else {
        rows_.clear();
      }
      seen_ = c.changeSequence();
      ++run_;
      const auto began = std::chrono::steady_clock::now();
      std::size_t read = 0;
      std::vector<std::shared_ptr<const Item>> listed;
      listed.reserve(rowids.size());
      for (const std::int64_t rowid : rowids) {
        auto [it, added] = rows_.try_emplace(rowid);
        if (added) {
          // Reading thousands of rows (the first list at launch) lets the jobs that came
          // meanwhile (a capture's) run first; the rows read so far are kept for the next run.
          if (read >= kReadBeforeYield && c.jobsWaiting() &&
              std::chrono::steady_clock::now() - began >= kTimeBeforeYield) {
            rows_.erase(it);
            throw platform::sqlite::YieldToJobs{};
          }
          ++read;
          try {
            it->second.item = std::make_shared<const Item>(convert(liveRow(c, rowid)));
          } catch (...) {
            rows_.erase(it);  // read again next time
            throw;
          }
        }
        it->second.run = run_;
        listed.push_back(it->second.item);
      }
      // Rows no longer listed are let go.
      if (rows_.size() > rowids.size())
        std::erase_if(rows_, [this](const auto& e) { return e.second.run != run_; });
      return listed;
    }

   private:
    static constexpr std::size_t kReadBeforeYield = 64;
    static constexpr auto kTimeBeforeYield = std::chrono::milliseconds(5);

    struct Entry {
      std::shared_ptr<const Item> item;
      std::uint64_t run = 0;
    };
    std::unordered_map<std::int64_t, Entry> rows_;
    std::uint64_t seen_ = 0;
    std::uint64_t run_ = 0;
  };

  // Live rows, newest first, at most limit (all without one); with a limit,
  // the pinned rows beyond it follow.
  static std::vector<ClipboardItemModel> selectLive(platform::sqlite::Connection& c,
                                                    std::optional<int> limit);
  static std::vector<std::int64_t> liveRowids(platform::sqlite::Connection& c,
                                              std::optional<int> limit);
  static ClipboardItemModel readRow(platform::sqlite::Connection& c, std::int64_t rowid);
  // The row as readRow gives it; built from the values of its insert when the connection kept
  // them (upsertItemOn), so a capture of megabytes is not read back.
  static ClipboardItemModel liveRow(platform::sqlite::Connection& c, std::int64_t rowid);

  std::shared_ptr<foundation::Clock> clock_;
  platform::sqlite::Database db_;
};

}  // namespace corvane
