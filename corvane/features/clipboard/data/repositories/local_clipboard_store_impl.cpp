/*
 * Implements the local clipboard history store over a database data source. Every write first
 * enters the writes_ gate and holds it until done, so writes run one at a time, while reads skip
 * the gate. guarded turns data-source failures into CacheException, logging some of them first.
 * Live lists are cached per cap as debounced streams, each watchAll call gets its own replaying
 * view over the cached stream, and clear drops the cache once the data is gone.
 */
#include "corvane/features/clipboard/data/repositories/local_clipboard_store_impl.h"

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "corvane/core/errors/exceptions.h"
#include "corvane/core/utils/debouncer.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "foundation/stream/stream_controller.h"

namespace corvane {

using foundation::SerialGate;

namespace {

const foundation::Log kLog("clipboard", "LocalClipboardStoreImpl");

using foundation::Stream;
using foundation::Subscription;
using Items = ClipboardItemList;

// Runs the task; its failure becomes a CacheException with the message
// before the error's text, logged first when a log prefix is given.
template <typename T>
QCoro::Task<T> guarded(QCoro::Task<T> task, std::string message,
                       std::optional<std::string> logPrefix = std::nullopt) {
  std::exception_ptr error;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return;
    } else {
      T value = co_await std::move(task);
      co_return value;
    }
  } catch (...) {
    error = std::current_exception();
  }
  const std::string text = foundation::errorText(error);
  if (logPrefix) kLog.error(*logPrefix + text, error, foundation::stackTraceOf(error));
  // E.g. a getAll failure becomes "Failed to get all clipboard items: " followed by the cause's
  // text, the same text the log line used.
  throw CacheException(message + text);
}

// Passes a value on once ms have gone by without a newer one, per listener;
// errors pass at once.
template <typename T>
Stream<T> debounced(Stream<T> source, int ms, std::shared_ptr<foundation::Clock> clock) {
  return Stream<T>([source, ms, clock](foundation::Observer<T> out) {
    // Each listener gets its own debouncer, so two listeners' delays never interfere.
    auto debouncer = std::make_shared<Debouncer>(ms, clock);
    auto inner = source.listen(
        [debouncer, out](const T& value) {
          debouncer->run([out, value]() {
            // The value is copied into the job, so the listener sees it as it arrived.
            if (out.onData) out.onData(value);
          });
        },
        out.onError, out.onDone);
    auto holder = std::make_shared<Subscription>(std::move(inner));
    // Cancelling stops the upstream and disposes this listener's debouncer.
    return Subscription([holder, debouncer]() {
      holder->cancel();
      debouncer->dispose();
    });
  });
}

// One caller's view of a cached live list: subscribed while it has
// listeners, and giving the latest list at once to a later listener.
struct LiveListView {
  foundation::ReplayStreamController<Items> controller;
  Subscription upstream;
};

Stream<Items> shareLatest(const Stream<Items>& cached) {
  auto view = std::make_shared<LiveListView>();
  // The controller's callbacks hold only a weak pointer; the view owns the controller, so a strong
  // pointer would keep the view alive forever.
  std::weak_ptr<LiveListView> weak = view;
  view->controller.setOnListen([weak, cached]() {
    auto v = weak.lock();
    if (!v) return;
    v->upstream = cached.listen(
        [weak](const Items& items) {
          if (auto v = weak.lock()) v->controller.add(items);
        },
        [weak](std::exception_ptr e) {
          if (auto v = weak.lock()) v->controller.addError(e);
        });
  });
  view->controller.setOnCancel([weak]() {
    if (auto v = weak.lock()) v->upstream.cancel();
  });
  // The returned stream holds the view strongly, as does each subscription, so the view lives
  // while either does.
  return Stream<Items>([view](foundation::Observer<Items> observer) {
    auto holder =
        std::make_shared<Subscription>(view->controller.stream().listen(std::move(observer)));
    return Subscription([view, holder]() { holder->cancel(); });
  });
}

std::vector<ClipboardItem> toEntities(std::vector<ClipboardItemModel>&& models) {
  std::vector<ClipboardItem> items;
  items.reserve(models.size());
  // Each model is moved into its entity, leaving the elements of models emptied.
  for (auto& m : models) items.push_back(std::move(m).toEntity());
  return items;
}

constexpr const char* kUpsertFailed = "Failed to upsert clipboard item: ";
constexpr const char* kUpsertLog = "Error in upsert: ";
constexpr const char* kCountFailed = "Failed to get clipboard items count: ";
constexpr const char* kGetAllFailed = "Failed to get all clipboard items: ";
constexpr const char* kGetAllLog = "Error in getAll: ";

}  // namespace

LocalClipboardStoreImpl::LocalClipboardStoreImpl(
    std::shared_ptr<ClipboardLocalDataSource> dataSource, std::shared_ptr<foundation::Clock> clock)
    : dataSource_(std::move(dataSource)), clock_(std::move(clock)) {}

Stream<Items> LocalClipboardStoreImpl::buildLiveList(int cap) {
  return debounced(dataSource_->watchAll(cap), kDebounceMs, clock_);
}

Stream<Items> LocalClipboardStoreImpl::watchAll(int cap) {
  // Keyed by cap: watchAll(50) called twice shares one cached source, while watchAll(100) builds
  // another.
  auto it = listCache_.find(cap);
  if (it == listCache_.end()) {
    try {
      // Only building the stream is guarded; a failure leaves nothing cached, so a later call
      // tries again.
      it = listCache_.emplace(cap, buildLiveList(cap)).first;
    } catch (...) {
      throw CacheException("Failed to watch all clipboard items: " +
                           foundation::errorText(std::current_exception()));
    }
  }
  // A fresh view on each call. The view captures the stream by value, so views already handed out
  // keep running after clear empties the cache.
  return shareLatest(it->second);
}

QCoro::Task<void> LocalClipboardStoreImpl::clear() {
  // Waits for earlier writes, then holds the gate until this coroutine ends.
  auto entering = writes_.enter();
  co_await entering;
  SerialGate::Leave leave(writes_);
  auto task = dataSource_->clear();
  co_await std::move(task);
  // Emptied only after the data source has cleared; if that throws, the cache is kept.
  listCache_.clear();
}

QCoro::Task<std::optional<ClipboardItemModel>> LocalClipboardStoreImpl::liveWithHash(
    const ClipboardItem& item) {
  auto task = dataSource_->getByContentHash(item.contentHash, item.id);
  auto row = co_await std::move(task);
  co_return row;
}

QCoro::Task<bool> LocalClipboardStoreImpl::storeUnlessDuplicate(ClipboardItem item) {
  auto lookup = liveWithHash(item);
  auto existing = co_await std::move(lookup);
  // A row with the same hash but another id counts as a duplicate, so nothing is written and false
  // is returned. A row with the same id is overwritten by the put.
  if (existing && existing->id != item.id) co_return false;
  auto put = dataSource_->put(ClipboardItemModel::fromEntity(item));
  co_await std::move(put);
  co_return true;
}

QCoro::Task<void> LocalClipboardStoreImpl::upsertWithLimit(ClipboardItem item, int cap) {
  // A cap of zero or less returns at once, without taking the gate or writing anything.
  if (cap <= 0) co_return;
  auto entering = writes_.enter();
  co_await entering;
  SerialGate::Leave leave(writes_);
  // One job on the database's worker: the look-ups, the eviction and the write.
  auto storing =
      guarded(dataSource_->putWithLimit(ClipboardItemModel::fromEntity(std::move(item)), cap),
              kUpsertFailed, kUpsertLog);
  const int evicted = co_await std::move(storing);
  // The count the data source returns is logged as one event per row.
  logEvictions(evicted);
}

QCoro::Task<void> LocalClipboardStoreImpl::trimToCap(int cap) {
  auto entering = writes_.enter();
  co_await entering;
  SerialGate::Leave leave(writes_);
  auto trimming = guarded(dataSource_->trimToCap(cap),
                          "Failed to trim the clipboard history: ", "Error in trimToCap: ");
  const int evicted = co_await std::move(trimming);
  logEvictions(evicted);
}

void LocalClipboardStoreImpl::logEvictions(int count) {
  // One analytics event per evicted row; a count of 0 or less logs nothing.
  for (int i = 0; i < count; ++i)
    Analytics::log(std::string(analytics_events::kItemAutoDeleted),
                   foundation::Json{{"reason", "manual_cleanup"}});
}

QCoro::Task<bool> LocalClipboardStoreImpl::upsert(ClipboardItem item) {
  auto entering = writes_.enter();
  co_await entering;
  SerialGate::Leave leave(writes_);
  // Runs the duplicate check and the write under one hold of the gate, so no other write can slip
  // between them.
  auto storing = guarded(storeUnlessDuplicate(std::move(item)), kUpsertFailed, kUpsertLog);
  const bool written = co_await std::move(storing);
  co_return written;
}

QCoro::Task<void> LocalClipboardStoreImpl::deleteUnlocked(std::string id) {
  // Takes no gate, so the caller must already hold writes_. Failures are wrapped but not logged.
  auto task =
      guarded(dataSource_->deleteById(std::move(id)), "Failed to delete clipboard item by id: ");
  co_await std::move(task);
}

QCoro::Task<void> LocalClipboardStoreImpl::deleteItem(std::string id) {
  auto entering = writes_.enter();
  co_await entering;
  SerialGate::Leave leave(writes_);
  auto task = deleteUnlocked(std::move(id));
  co_await std::move(task);
}

QCoro::Task<std::vector<ClipboardItem>> LocalClipboardStoreImpl::getAll() {
  // Reads take no gate and may run alongside a write.
  auto task = guarded(dataSource_->getAll(), kGetAllFailed, kGetAllLog);
  auto models = co_await std::move(task);
  co_return toEntities(std::move(models));
}

QCoro::Task<int> LocalClipboardStoreImpl::getCount() {
  // Failures are wrapped but, with no log prefix, not logged.
  auto task = guarded(dataSource_->getCountNonDeleted(), kCountFailed);
  const int count = co_await std::move(task);
  co_return count;
}

QCoro::Task<std::vector<ClipboardItem>> LocalClipboardStoreImpl::getPotentiallyExpiredItems(
    foundation::DateTime cutoff) {
  auto task = guarded(dataSource_->getPotentiallyExpiredItems(cutoff),
                      "Failed to get potentially expired clipboard items: ",
                      "Error in getPotentiallyExpiredItems: ");
  auto models = co_await std::move(task);
  co_return toEntities(std::move(models));
}

}  // namespace corvane
