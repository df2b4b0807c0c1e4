#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "corvane/core/observability/observability.h"
#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/utils/id_generator.h"
#include "corvane/features/clipboard/data/mappers/clipboard_data_mapper.h"
#include "corvane/features/clipboard/data/mappers/clipboard_mapper.h"
#include "corvane/features/clipboard/presentation/cubit/snapshot_writer.h"
#include "foundation/async/off_thread.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

using foundation::Json;

const foundation::Log& log() {
  static const foundation::Log logger("clipboard", "ClipboardCubit");
  return logger;
}

void reportWithHint(std::exception_ptr e, Json hint) {
  Observability::report(e, foundation::stackTraceOf(e), std::move(hint));
}

const foundation::DateTime& lastUseOf(const ClipboardItem& item) {
  return item.lastUsedAt ? *item.lastUsedAt : item.createdAt;
}

Json listOrNull(std::optional<std::vector<Json>> list) {
  if (!list) return nullptr;
  Json out = Json::array();
  for (auto& j : *list) out.push_back(std::move(j));
  return out;
}

Json appOrNull(const ValueWrapper<SourceApp>& app) {
  if (!app.value()) return nullptr;
  return SourceAppModel::fromEntity(*app.value()).toJsonWithIcon();
}

// Wrapped with status initial; a missing or null entry reads as empty.
template <typename T, typename Read>
ValueWrapper<std::vector<T>> readList(const Json& json, const char* key, Read read) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return wrapInitial(std::vector<T>{});
  auto list = read(*it);
  return wrapInitial(list ? std::move(*list) : std::vector<T>{});
}

ValueWrapper<SourceApp> readApp(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return {};
  return wrapInitial(SourceAppModel::fromJsonWithIcon(*it).toEntity());
}

}  // namespace

// What the capture rule and the memory release need of a list, found off the
// UI thread in one pass over its items.
struct ClipboardCubit::ListIndex {
  ClipboardItemList list;
  // The list's positions by content hash in one open-addressed table (position + 1, 0 free):
  // one block to free, so the index a new list replaces is freed where it is dropped.
  std::vector<std::uint32_t> slots;
  std::vector<std::string> largeIds;

  explicit ListIndex(ClipboardItemList items) : list(std::move(items)) {
    if (!list || list->empty()) return;
    std::size_t size = 2;
    while (size < 2 * list->size()) size *= 2;
    slots.assign(size, 0);
    for (std::uint32_t i = 0; i < list->size(); ++i) {
      const ClipboardItem& item = (*list)[i];
      std::size_t at = slotOf(item.contentHash);
      while (slots[at] != 0) at = (at + 1) & (slots.size() - 1);
      slots[at] = i + 1;
      const std::size_t bytes = item.content.size() +
                                (item.htmlContent ? item.htmlContent->size() : 0) +
                                (item.imageBytes ? item.imageBytes->size() : 0);
      if (bytes >= kLargeItemBytes) largeIds.push_back(item.id);
    }
  }

  std::size_t slotOf(std::string_view hash) const {
    return std::hash<std::string_view>{}(hash) & (slots.size() - 1);
  }

  // The items with this content hash, in list order (they were placed in it along one probe).
  template <typename F>
  void forEachWithHash(std::string_view hash, F&& each) const {
    if (slots.empty()) return;
    for (std::size_t at = slotOf(hash); slots[at] != 0; at = (at + 1) & (slots.size() - 1)) {
      const ClipboardItem& item = (*list)[slots[at] - 1];
      if (item.contentHash == hash) each(item);
    }
  }
};

ClipboardCubit::ClipboardCubit(Collaborators collaborators)
    : HydratedCubit("ClipboardCubit", ClipboardState{}),
      c_(std::move(collaborators)),
      snapshots_(std::make_shared<SnapshotWriter>("ClipboardCubit", c_.clock, kSnapshotQuiet,
                                                  kSnapshotMost)),
      freedMemory_(kFreedMemoryDelay, c_.clock) {
  // Not hydrate(): that would encode the restored list on the UI thread.
  if (auto storage = foundation::hydratedStorage()) {
    try {
      auto stored = storage->read(typeName());
      if (stored && stored->is_object()) {
        if (auto restored = fromJson(*stored)) restoreState(std::move(*restored));
      }
    } catch (...) {
      addError(std::current_exception());
    }
  }
  foundation::detach(initialize(aliveToken()), "ClipboardCubit._initialize", "ClipboardCubit");
}

ClipboardCubit::~ClipboardCubit() { stopWatching(); }

void ClipboardCubit::onChange(const ClipboardState& current, const ClipboardState& next) {
  // Skips HydratedCubit's save, which would encode on the UI thread.
  foundation::Cubit<ClipboardState>::onChange(current, next);
  snapshots_->schedule([next]() { return snapshotJson(next); });
}

bool ClipboardCubit::snapshotBusy() const { return snapshots_->busy(); }

std::optional<Json> ClipboardCubit::snapshotJson(const ClipboardState& state) {
  try {
    // Item by item: a large text is copied once more only while its own
    // JSON form is made.
    Json items = nullptr;
    if (const auto& list = state.clipboardItems.value()) {
      items = Json::array();
      for (std::size_t i = 0; i < std::min(list->size(), kSnapshotItems); ++i)
        items.push_back(ClipboardMapper::itemToModel((*list)[i]).toJson());
    }
    Json out = Json::object();
    out["clipboardHistory"] =
        listOrNull(ClipboardMapper::historyToJson(state.clipboardHistory.value()));
    out["clipboardItems"] = std::move(items);
    out["excludeAppResult"] = appOrNull(state.excludeAppResult);
    out["includeAppResult"] = appOrNull(state.includeAppResult);
    out["tags"] = listOrNull(ClipboardMapper::tagsToJson(state.tags.value()));
    out["clipboardItemTags"] =
        listOrNull(ClipboardMapper::clipboardItemTagsToJson(state.clipboardItemTags.value()));
    return out;
  } catch (...) {
    auto e = std::current_exception();
    log().error("Error serializing ClipboardState: " + foundation::errorText(e), e,
                foundation::stackTraceOf(e));
    return std::nullopt;
  }
}

std::optional<ClipboardState> ClipboardCubit::fromJson(const Json& json) {
  try {
    ClipboardState s;
    s.clipboardHistory =
        readList<ClipboardOutbox>(json, "clipboardHistory", &ClipboardMapper::historyFromJson);
    auto items = readList<ClipboardItem>(json, "clipboardItems", &ClipboardMapper::itemsFromJson);
    s.clipboardItems = wrapInitial(ItemSlice::of(std::move(*items.value())));
    s.excludeAppResult = readApp(json, "excludeAppResult");
    s.includeAppResult = readApp(json, "includeAppResult");
    s.tags = readList<Tag>(json, "tags", &ClipboardMapper::tagsFromJson);
    s.clipboardItemTags = readList<ClipboardItemTag>(json, "clipboardItemTags",
                                                     &ClipboardMapper::clipboardItemTagsFromJson);
    return s;
  } catch (...) {
    auto e = std::current_exception();
    log().error("Error deserializing ClipboardState: " + foundation::errorText(e), e,
                foundation::stackTraceOf(e));
    return ClipboardState{};
  }
}

void ClipboardCubit::emitIfOpen(ClipboardState next) {
  if (!isClosed()) emit(std::move(next));
}

int ClipboardCubit::cap() const {
  return settings_ ? settings_->maxHistoryItems : SettingsDefaults::kMaxHistoryItems;
}

QCoro::Task<void> ClipboardCubit::initialize(std::weak_ptr<void> alive) {
  auto asking = c_.deviceIdProvider->getInstallationId();
  std::string id = co_await std::move(asking);
  if (alive.expired() || isClosed()) co_return;
  deviceId_ = std::move(id);
  startPeriodicCleanup();
  startClipboardWatcher();
  startAuthWatcher();
}

void ClipboardCubit::startPeriodicCleanup() {
  scheduleCleanup(c_.clock->now().add(kFirstCleanupDelay), kFirstCleanupDelay);
}

// Timers count only the time the machine is awake: the wall clock decides when
// a run is due, checked at least every kCleanupCheckInterval, and so does the
// awake time, should the wall clock be set back.
void ClipboardCubit::scheduleCleanup(foundation::DateTime due, foundation::Duration awakeLeft) {
  cleanupTimer_.cancel();
  const auto wait = std::clamp(std::min(due.difference(c_.clock->now()), awakeLeft),
                               foundation::Duration(0), kCleanupCheckInterval);
  cleanupTimer_ = c_.clock->singleShot(wait, [this, due, left = awakeLeft - wait]() {
    if (c_.clock->now().isBefore(due) && left > foundation::Duration(0)) {
      scheduleCleanup(due, left);
      return;
    }
    log().info("Running periodic cleanup");
    foundation::detach(c_.cleanup->cleanupExpiredItems(), "Periodic cleanup", "ClipboardCubit");
    scheduleCleanup(c_.clock->now().add(kCleanupPeriod), kCleanupPeriod);
  });
}

void ClipboardCubit::startClipboardWatcher() {
  clipboardSub_.cancel();
  clipboardSub_ = c_.clipboardManager->watchClipboard().listen(
      [this](const ClipboardData& data) {
        if (!settings_) {
          // Until the first settings value nothing is known about private
          // sessions or ignored applications.
          if (pending_.size() < kMaxPendingEvents) pending_.push_back(data);
          return;
        }
        foundation::detach(handleClipboardData(data), "ClipboardCubit._handleClipboardData",
                           "ClipboardCubit");
      },
      [](std::exception_ptr e) {
        reportWithHint(e, Json{{"operation", "watch_clipboard_stream"}});
        Observability::note("Clipboard stream watch failed", "clipboard",
                            ObservabilityLevel::error);
      });
}

void ClipboardCubit::startAuthWatcher() {
  authSub_.cancel();
  authSub_ = c_.auth->authStateChanges().listen(
      [this](const User& user) {
        userId_ = user.id.empty() || user.isAnonymous() ? User::kAnonymousId : user.id;
        startSettingsWatcherForUser(userId_);
      },
      [](std::exception_ptr e) {
        log().error("Auth watcher error", e, foundation::stackTraceOf(e));
      });
}

void ClipboardCubit::startSettingsWatcherForUser(const std::string& userId) {
  settingsSub_.cancel();
  settingsSub_ = c_.settings->watchLocal(userId).listen(
      [this](const std::optional<UserSettings>& settings) { onSettings(settings); },
      [this](std::exception_ptr e) {
        log().error("Settings watcher error", e, foundation::stackTraceOf(e));
        ensureLocalItemsSubscription(std::nullopt);
      });
}

void ClipboardCubit::onSettings(const std::optional<UserSettings>& settings) {
  std::optional<int> previousCap;
  if (settings_) previousCap = settings_->maxHistoryItems;
  // An event without settings keeps the current ones: it must not lift a
  // private session or an ignored application.
  if (settings) settings_ = *settings;
  ensureLocalItemsSubscription(previousCap);
  if (!settings_ || pending_.empty()) return;
  std::deque<ClipboardData> events;
  events.swap(pending_);
  foundation::detach(drainPending(std::move(events), aliveToken()),
                     "ClipboardCubit draining queued events", "ClipboardCubit");
}

QCoro::Task<void> ClipboardCubit::drainPending(std::deque<ClipboardData> events,
                                               std::weak_ptr<void> alive) {
  for (auto& data : events) {
    if (alive.expired() || isClosed()) co_return;
    auto handling = handleClipboardData(std::move(data));
    co_await std::move(handling);
  }
}

void ClipboardCubit::ensureLocalItemsSubscription(std::optional<int> previousCap) {
  const int next = cap();
  if (!previousCap || next != *previousCap || !hasItemsSub_) {
    subscribeLocalItems(next);
    // A lowered cap, or rows from elsewhere: the store comes down to the user's own cap (never
    // to the stand-in cap used while no settings are known).
    if (settings_)
      foundation::detach(trimToCap(next), "ClipboardCubit trimming to the cap", "ClipboardCubit");
  }
}

QCoro::Task<void> ClipboardCubit::trimToCap(int cap) {
  try {
    auto trimming = c_.store->trimToCap(cap);
    co_await std::move(trimming);
  } catch (...) {
    reportWithHint(std::current_exception(), Json{{"operation", "trim_clipboard_items"}});
  }
}

void ClipboardCubit::subscribeLocalItems(int cap) {
  itemsSub_.cancel();
  hasItemsSub_ = true;
  itemsSub_ = c_.store->watchAll(cap).listen(
      [this](const ClipboardItemList& items) {
        emitIfOpen(state().copyWith(wrapSuccess(ItemSlice(items))));
        foundation::detach(indexList(items, aliveToken()), "Indexing the history list",
                           "ClipboardCubit");
      },
      [this](std::exception_ptr e) {
        emitIfOpen(state().copyWith(state().clipboardItems.toError(
            ErrorDetails("Error watching local clipboard items: " + foundation::errorText(e)))));
        reportWithHint(e, Json{{"operation", "watch_local_clipboard_items"}});
        Observability::note("Local clipboard watch failed", "clipboard", ObservabilityLevel::error);
      });
}

QCoro::Task<void> ClipboardCubit::indexList(ClipboardItemList items, std::weak_ptr<void> alive) {
  // Off the UI thread: it reads every item of the list.
  auto indexing =
      foundation::offUiThread([items] { return std::make_shared<const ListIndex>(items); });
  std::shared_ptr<const ListIndex> index = co_await std::move(indexing);
  if (alive.expired() || isClosed()) co_return;
  // A large item was stored or has left: the copies made on the way are
  // freed by now, the last snapshot holding it soon.
  static const std::vector<std::string> none;
  if (index->largeIds != (listIndex_ ? listIndex_->largeIds : none)) freedMemory_.request();
  listIndex_ = std::move(index);
}

// ---- the capture rule

QCoro::Task<void> ClipboardCubit::handleClipboardData(ClipboardData data) {
  auto alive = aliveToken();
  if (settings_ && settings_->incognitoMode) {
    log().info("Incognito mode enabled; skipping clipboard storage.");
    co_return;
  }
  std::optional<SourceApp> app;
  try {
    app = data.sourceApp();
  } catch (...) {
    // A malformed entry names no application, so it cannot be an ignored one.
  }
  if (isSourceAppExcluded(app)) {
    log().info("Excluded source app (" + app->bundleId + "); skipping storage.");
    co_return;
  }
  const ItemSlice items = state().clipboardItems.value().value_or(ItemSlice());
  const auto now = c_.clock->now().toUtc();

  const ClipboardItem* reused = nullptr;
  if (data.contentHash) {
    const auto consider = [&reused](const ClipboardItem& item) {
      // On equal times the older item, further down the list, wins.
      if (!reused || !lastUseOf(*reused).isAfter(lastUseOf(item))) reused = &item;
    };
    // The index of the shown list saves reading all of its items.
    const bool indexed =
        listIndex_ && items.source() == listIndex_->list && items.size() == items.source()->size();
    if (indexed) {
      listIndex_->forEachWithHash(*data.contentHash, consider);
    } else {
      for (const auto& item : items)
        if (item.contentHash == *data.contentHash) consider(item);
    }
  }
  if (reused) {
    const auto previousUse = lastUseOf(*reused);
    ClipboardItem copy =
        reused->copyWith({.lastUsedAt = now, .usageCount = reused->usageCount + 1});
    auto storing = upsertClipboardItem(copy);
    co_await std::move(storing);
    if (alive.expired()) co_return;
    if (now.difference(previousUse) > kReuseQuietPeriod) {
      foundation::detach(enqueueOutboxCopy(copy.id), "Enqueue outbox", "ClipboardCubit");
      Analytics::log(std::string(analytics_events::kClipboardItemUsed));
    }
    co_return;
  }

  ClipboardItem item = ClipboardDataMapper::toDomain(data, userId_, *c_.clock);
  item.lastUsedAt = now;
  const std::string id = item.id;
  auto storing = upsertClipboardItem(std::move(item));
  co_await std::move(storing);
  if (alive.expired()) co_return;
  foundation::detach(enqueueOutboxCopy(id), "Enqueue outbox", "ClipboardCubit");
  Analytics::log(std::string(analytics_events::kClipboardItemCaptured));
  auto asking = c_.retentionTracker->isFirstClipboardCapture();
  const bool first = co_await std::move(asking);
  if (first) Analytics::log(std::string(analytics_events::kClipboardFirstItemCaptured));
}

bool ClipboardCubit::isSourceAppExcluded(const std::optional<SourceApp>& app) const {
  if (!app || !app->isValid()) return false;
  if (!settings_) return false;
  for (const auto& excluded : settings_->excludedApps)
    if (excluded.bundleId == app->bundleId) return true;
  return false;
}

QCoro::Task<void> ClipboardCubit::upsertClipboardItem(ClipboardItem item) {
  const int itemCount = state().totalItemsCount();
  try {
    auto storing = c_.store->upsertWithLimit(std::move(item), cap());
    co_await std::move(storing);
  } catch (...) {
    reportWithHint(std::current_exception(),
                   Json{{"operation", "upsert_clipboard_item"}, {"item_count", itemCount}});
  }
}

QCoro::Task<void> ClipboardCubit::enqueueOutboxCopy(std::string itemId) {
  try {
    ClipboardOutbox entry;
    entry.operationType = ClipboardOperationType::insert;
    entry.entityId = std::move(itemId);
    entry.createdAt = c_.clock->now().toUtc();
    entry.deviceId = deviceId_;
    entry.id = IdGenerator::generate();
    entry.userId = userId_;
    entry.retryCount = 0;
    entry.status = ClipboardOutboxStatus::unknown;
    auto enqueueing = c_.outbox->enqueue(std::move(entry));
    co_await std::move(enqueueing);
  } catch (...) {
    reportWithHint(std::current_exception(), Json{{"operation", "enqueue_outbox"}});
  }
}

// ---- clear and close

QCoro::Task<void> ClipboardCubit::clearClipboard() {
  auto clearing = c_.store->clear();
  co_await std::move(clearing);
}

void ClipboardCubit::stopWatching() {
  cleanupTimer_.cancel();
  pending_.clear();
  authSub_.cancel();
  settingsSub_.cancel();
  itemsSub_.cancel();
  clipboardSub_.cancel();
}

void ClipboardCubit::close() {
  if (isClosed()) return;
  stopWatching();
  HydratedCubit::close();
}

QCoro::Task<void> ClipboardCubit::closeAsync() {
  if (isClosed()) co_return;
  stopWatching();
  auto disposing = c_.clipboardManager->dispose();
  co_await std::move(disposing);
  close();
}

}  // namespace corvane
