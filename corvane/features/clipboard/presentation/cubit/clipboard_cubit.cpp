#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "corvane/core/observability/observability.h"
#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/storage/box_file.h"
#include "corvane/core/utils/id_generator.h"
#include "corvane/features/clipboard/data/mappers/clipboard_data_mapper.h"
#include "corvane/features/clipboard/data/mappers/clipboard_mapper.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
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

// ---- what the snapshot carries of an item

constexpr const char* kSourceAppKey = "source_app";
constexpr const char* kIconKey = "icon";

// At most the first kCutTextBytes of the text, not splitting a UTF-8 sequence.
std::string cutText(const std::string& text) {
  std::size_t n = std::min(text.size(), ClipboardCubit::kCutTextBytes);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

bool withinCut(const std::optional<std::string>& text) {
  return !text || text->size() <= ClipboardCubit::kCutTextBytes;
}

// At least what the item's texts and image take as stored (each image byte is a number there).
std::size_t largePartsBytes(const ClipboardItem& item) {
  return item.content.size() + (item.htmlContent ? item.htmlContent->size() : 0) +
         (item.filePath ? item.filePath->size() : 0) +
         9 * (item.imageBytes ? item.imageBytes->size() : 0) +
         (item.sharedIcon ? item.sharedIcon->base64.size() : 0);
}

// What the item without its large parts keeps of each kind of field: the long texts cut, no
// image bytes, the rest as it is.
struct KeptWhole {
  template <typename T>
  const T& operator()(const T& value) const {
    return value;
  }
};
constexpr KeptWhole keptText, keptCount, keptFlag, keptTime, keptMaybeTime, keptType, keptSync;
std::string keptLongText(const std::string& text) { return cutText(text); }
std::optional<std::string> keptMaybeLongText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return cutText(*text);
}
std::optional<foundation::Bytes> keptImage(const std::optional<foundation::Bytes>&) {
  return std::nullopt;
}
// The metadata without the source application's icon (16-80 KB of Base64 for a browser or an
// editor). Its "icon" is left null: that marks the item as cut when it is read back, since its
// texts may all be whole.
void leaveIconOut(foundation::Json& metadata) {
  if (!metadata.is_object()) return;
  auto app = metadata.find(kSourceAppKey);
  if (app == metadata.end() || !app->is_object()) return;
  auto icon = app->find(kIconKey);
  if (icon != app->end() && !icon->is_null()) *icon = nullptr;
}
foundation::Json keptMetadata(const foundation::Json& metadata) {
  foundation::Json kept = metadata;
  leaveIconOut(kept);
  return kept;
}

// The item without its large parts: its texts cut, no image bytes, no icon. Field by field,
// since a copy of the item would first copy all of them.
ClipboardItem withoutLargeParts(const ClipboardItem& item) {
  ClipboardItem cut;
#define CORVANE_ITEM_CUT(member, kind, ...) cut.member = kept##kind(item.member);
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_CUT, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_CUT
  // A shared icon was taken out of the metadata's entry, which therefore holds one.
  if (item.sharedIcon) cut.metadata[kSourceAppKey][kIconKey] = nullptr;
  return cut;
}

// Whether the metadata's source application had its icon left out by the cut.
bool iconLeftOut(const foundation::Json& metadata) {
  if (!metadata.is_object()) return false;
  auto app = metadata.find(kSourceAppKey);
  if (app == metadata.end() || !app->is_object()) return false;
  auto icon = app->find(kIconKey);
  return icon != app->end() && icon->is_null();
}

// The item's JSON form in the snapshot and its length there: whole when that fits in
// kSnapshotItemBytes, else without its large parts; nothing when even that does not fit.
std::optional<std::pair<Json, std::uint64_t>> snapshotItem(const ClipboardItem& item) {
  if (largePartsBytes(item) <= ClipboardCubit::kSnapshotItemBytes) {
    Json whole = ClipboardMapper::itemToModel(item).toJson();
    const std::uint64_t length = BoxFile::valueLength(whole);
    if (length <= ClipboardCubit::kSnapshotItemBytes) return std::pair(std::move(whole), length);
  }
  Json cut = ClipboardMapper::itemToModel(withoutLargeParts(item)).toJson();
  const std::uint64_t length = BoxFile::valueLength(cut);
  if (length > ClipboardCubit::kSnapshotItemBytes) return std::nullopt;
  return std::pair(std::move(cut), length);
}

// Whether an item read from a snapshot was carried without its large parts: only an item within
// the cut and without image bytes can be one, and then its icon was left out or its content no
// longer gives its hash.
bool carriedWithoutLargeParts(const ClipboardItem& item) {
  if (item.content.size() > ClipboardCubit::kCutTextBytes || !withinCut(item.htmlContent) ||
      !withinCut(item.filePath) || (item.imageBytes && !item.imageBytes->empty()))
    return false;
  if (iconLeftOut(item.metadata)) return true;
  return ClipboardDetailCubit::computeContentHash(item.content, item.filePath, item.htmlContent,
                                                  item.imageBytes, item.type) != item.contentHash;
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
        if (auto restored = fromJson(*stored)) {
          if (const auto& items = restored->clipboardItems.value())
            for (const auto& item : *items) inSnapshots_.insert(item.id);
          restoreState(std::move(*restored));
        }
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

std::optional<Json> ClipboardCubit::snapshotJson(const ClipboardState& state,
                                                 const ClipboardItem* stored) {
  try {
    const auto& list = state.clipboardItems.value();
    Json out = Json::object();
    out["clipboardHistory"] =
        listOrNull(ClipboardMapper::historyToJson(state.clipboardHistory.value()));
    out["clipboardItems"] = list || stored ? Json::array() : Json();
    out["excludeAppResult"] = appOrNull(state.excludeAppResult);
    out["includeAppResult"] = appOrNull(state.includeAppResult);
    out["tags"] = listOrNull(ClipboardMapper::tagsToJson(state.tags.value()));
    out["clipboardItemTags"] =
        listOrNull(ClipboardMapper::clipboardItemTagsToJson(state.clipboardItemTags.value()));
    if (!list && !stored) return out;
    // Item by item, in list order, for as long as the write stays within its bound; an item
    // that does not fit in its own bound even cut is left out, and the next one still goes in.
    Json& items = out["clipboardItems"];
    std::uint64_t length = BoxFile::frameLength(BoxKey::text("ClipboardCubit"), out);
    const auto add = [&](const ClipboardItem& item) {
      auto carried = snapshotItem(item);
      if (!carried) return true;
      if (length + carried->second > kSnapshotMaxBytes) return false;
      length += carried->second;
      items.push_back(std::move(carried->first));
      return true;
    };
    if (stored && !add(*stored)) return out;
    if (!list) return out;
    for (std::size_t i = 0; i < list->size() && items.size() < kSnapshotItems; ++i) {
      if (stored && (*list)[i].id == stored->id) continue;
      if (!add((*list)[i])) break;
    }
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
    std::vector<ClipboardItem> restored = std::move(*items.value());
    for (ClipboardItem& item : restored) item.partial = carriedWithoutLargeParts(item);
    s.clipboardItems = wrapInitial(ItemSlice::of(std::move(restored)));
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
  clipboardSub_ = c_.clipboardManager->watchClipboard().listenTaking(
      [this](ClipboardData&& data) {
        if (!settings_) {
          // Until the first settings value nothing is known about private
          // sessions or ignored applications.
          if (pending_.size() < kMaxPendingEvents) pending_.push_back(std::move(data));
          // Settings that could not be read are asked for again at each copy: their database
          // is opened again, and once it works its watch brings them.
          if (settingsFailed_)
            foundation::detach(readSettingsAgain(), "Reading the settings again", "ClipboardCubit");
          return;
        }
        foundation::detach(handleClipboardData(std::move(data)),
                           "ClipboardCubit._handleClipboardData", "ClipboardCubit");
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
        settingsFailed_ = true;
        ensureLocalItemsSubscription(std::nullopt);
      });
}

QCoro::Task<void> ClipboardCubit::readSettingsAgain() {
  try {
    auto loading = c_.settings->load(userId_);
    co_await std::move(loading);
  } catch (...) {
    // Still not readable: the notice says so; the next copy asks again.
    log().warning("The settings still cannot be read: " +
                  foundation::errorText(std::current_exception()));
  }
}

void ClipboardCubit::onSettings(const std::optional<UserSettings>& settings) {
  std::optional<int> previousCap;
  if (settings_) previousCap = settings_->maxHistoryItems;
  // The history is one table for every user: only the same user's cap going down while the
  // program runs removes items. Another user's cap, a new record, or a cap lowered while the
  // program was stopped only hides the older items (each copy then makes room for itself).
  const bool lowered = settings && settings_ && settings->userId == settings_->userId &&
                       settings->maxHistoryItems < settings_->maxHistoryItems;
  // An event without settings keeps the current ones: it must not lift a
  // private session or an ignored application.
  if (settings) settings_ = *settings;
  settingsFailed_ = false;
  ensureLocalItemsSubscription(previousCap);
  if (lowered)
    foundation::detach(trimToCap(settings_->maxHistoryItems), "ClipboardCubit trimming to the cap",
                       "ClipboardCubit");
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
  if (!previousCap || next != *previousCap || !hasItemsSub_) subscribeLocalItems(next);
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
        if (items)
          purgeDeletedFromSnapshots(state().clipboardItems.value().value_or(ItemSlice()), *items);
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

// The store's file keeps replaced snapshots until it compacts: when an item they may hold has
// left the list (deleted, evicted, cleared), the next snapshot goes with a compaction, so the
// deleted content leaves the file. Both lists are newest first: an item of `before` is looked
// for a few places on from where the last one was found, past the items added in front; one
// that moved further counts as gone, which costs a needless compaction at most.
void ClipboardCubit::purgeDeletedFromSnapshots(const ItemSlice& before, const ItemList& after) {
  constexpr std::size_t kLookAhead = 64;
  bool dropped = false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < before.size() && !dropped; ++i) {
    const ClipboardItem& item = before[i];
    const std::size_t end = std::min(after.size(), at + kLookAhead);
    std::size_t k = at;
    while (k < end && &after[k] != &item && after[k].id != item.id) ++k;
    if (k < end)
      at = k + 1;
    else
      dropped = inSnapshots_.count(item.id) > 0;
  }
  // A long run of captures without a deletion must not grow the set for ever.
  if (dropped || inSnapshots_.size() > 10 * kSnapshotItems) {
    snapshots_->purgeWithNextWrite();
    inSnapshots_.clear();
  }
  for (std::size_t i = 0; i < std::min(after.size(), kSnapshotItems); ++i)
    inSnapshots_.insert(after[i].id);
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
  std::optional<ClipboardItem> copy;
  std::optional<foundation::DateTime> previousUse;
  if (reused && !reused->partial) {
    previousUse = lastUseOf(*reused);
    copy = reused->copyWith({.lastUsedAt = now, .usageCount = reused->usageCount + 1});
  } else if (reused) {
    // Shown from the snapshot: the stored item is the one to write back.
    auto reading = storedItem(*reused);
    std::optional<ClipboardItem> whole = co_await std::move(reading);
    if (alive.expired()) co_return;
    if (whole) {
      previousUse = lastUseOf(*whole);
      copy = whole->copyWith({.lastUsedAt = now, .usageCount = whole->usageCount + 1});
    }
    // Else it is stored no more: the content is captured as new.
  }
  if (copy) {
    auto storing = upsertClipboardItem(*copy);
    co_await std::move(storing);
    if (alive.expired()) co_return;
    if (now.difference(*previousUse) > kReuseQuietPeriod) {
      foundation::detach(enqueueOutboxCopy(copy->id), "Enqueue outbox", "ClipboardCubit");
      Analytics::log(std::string(analytics_events::kClipboardItemUsed));
    }
    co_return;
  }

  ClipboardItem item = ClipboardDataMapper::toDomain(std::move(data), userId_, *c_.clock);
  item.lastUsedAt = now;
  const std::string id = item.id;
  // What the snapshot carries of it, taken before the content moves on.
  ClipboardItem carried =
      largePartsBytes(item) <= kSnapshotItemBytes ? item : withoutLargeParts(item);
  auto storing = upsertClipboardItem(std::move(item));
  const bool stored = co_await std::move(storing);
  if (alive.expired()) co_return;
  if (stored) snapshotWithStored(std::move(carried));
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

QCoro::Task<bool> ClipboardCubit::upsertClipboardItem(ClipboardItem item) {
  const int itemCount = state().totalItemsCount();
  try {
    auto storing = c_.store->upsertWithLimit(std::move(item), cap());
    co_await std::move(storing);
    co_return true;
  } catch (...) {
    reportWithHint(std::current_exception(),
                   Json{{"operation", "upsert_clipboard_item"}, {"item_count", itemCount}});
  }
  co_return false;
}

void ClipboardCubit::snapshotWithStored(ClipboardItem carried) {
  // The store's list holds the capture a little later; a quit before that (a signal right after
  // the copy) still writes it first. The list's own change replaces this snapshot.
  auto held = std::make_shared<const ClipboardItem>(std::move(carried));
  snapshots_->schedule([current = state(), held]() { return snapshotJson(current, held.get()); });
}

QCoro::Task<std::optional<ClipboardItem>> ClipboardCubit::storedItem(const ClipboardItem& partial) {
  try {
    auto reading = c_.store->getLiveItem(partial.id, partial.contentHash);
    std::optional<ClipboardItem> whole = co_await std::move(reading);
    co_return whole;
  } catch (...) {
    log().error("Error reading a stored item", std::current_exception(),
                foundation::stackTraceOf(std::current_exception()));
  }
  co_return std::nullopt;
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
