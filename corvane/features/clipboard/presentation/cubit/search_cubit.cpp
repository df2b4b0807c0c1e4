/*
 * Keeps an in-memory search over the history by chaining three subscriptions. The auth stream
 * picks the user, that user's local settings pick the history cap, and the store's watch of up to
 * that many items feeds the search index. Each new list re-runs the filter only while a query or
 * type filter is active. search and setFilterType emit the new query or type, then the matching
 * slice, and clear resets the results. close and the destructor cancel all three subscriptions.
 */
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "corvane/core/extensions/text_case.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {
const foundation::Log& log() {
  static const foundation::Log logger("clipboard", "SearchCubit");
  return logger;
}

}  // namespace

SearchCubit::SearchCubit(std::shared_ptr<AuthRepository> auth,
                         std::shared_ptr<LocalClipboardRepository> store,
                         std::shared_ptr<SettingsRepository> settings)
    : Cubit("SearchCubit", SearchState{}),
      auth_(std::move(auth)),
      store_(std::move(store)),
      settingsRepository_(std::move(settings)) {
  startAuthWatcher();
}

SearchCubit::~SearchCubit() {
  authSub_.cancel();
  settingsSub_.cancel();
  itemsSub_.cancel();
}

void SearchCubit::startAuthWatcher() {
  authSub_.cancel();
  authSub_ = auth_->authStateChanges().listen(
      [this](const User& user) {
        // An empty user id is watched under the anonymous id.
        const std::string id = user.id.empty() ? User::kAnonymousId : user.id;
        // A repeated event for the same user keeps the running settings watch. The flag makes the
        // first event start one even when the id equals the initial userId_.
        if (id == userId_ && hasSettingsSub_) return;
        userId_ = id;
        startSettingsWatcherForUser(id);
      },
      [](std::exception_ptr e) {
        log().error("Auth watcher error", e, foundation::stackTraceOf(e));
      });
}

void SearchCubit::startSettingsWatcherForUser(const std::string& userId) {
  settingsSub_.cancel();
  hasSettingsSub_ = true;
  settingsSub_ = settingsRepository_->watchLocal(userId).listen(
      [this](const std::optional<UserSettings>& settings) {
        // The cap in force before this event, absent on the first settings, so the items watch is
        // restarted only when the cap actually changes.
        std::optional<int> previousCap;
        if (settings_) previousCap = settings_->maxHistoryItems;
        // An event without settings keeps the current ones.
        if (settings) settings_ = *settings;
        ensureLocalItemsSubscription(previousCap);
      },
      [this](std::exception_ptr e) {
        log().error("Settings watcher error", e, foundation::stackTraceOf(e));
        // With no previous cap passed, the items watch is always restarted, with the current cap
        // or the default when no settings have arrived.
        ensureLocalItemsSubscription(std::nullopt);
      });
}

void SearchCubit::ensureLocalItemsSubscription(std::optional<int> previousCap) {
  const int cap = settings_ ? settings_->maxHistoryItems : SettingsDefaults::kMaxHistoryItems;
  // Resubscribes when there is no previous cap, when the cap changed (say 100 to 200), or when no
  // watch exists yet. An event with the same cap keeps the current stream.
  if (!previousCap || cap != *previousCap || !hasItemsSub_) subscribeLocalItems(cap);
}

void SearchCubit::subscribeLocalItems(int cap) {
  itemsSub_.cancel();
  hasItemsSub_ = true;
  itemsSub_ = store_->watchAll(cap).listen(
      [this](const ClipboardItemList& items) {
        index_.setItems(items);
        // Outside search mode the results stay as they are until the next search or filter change
        // rebuilds them.
        if (state().isSearchMode()) applyFilter(state().query);
      },
      [this](std::exception_ptr e) {
        log().error("Error watching local clipboard items", e, foundation::stackTraceOf(e));
        if (isClosed()) return;
        SearchState next = state();
        next.searchResults = wrapError(
            ItemSlice(),
            ErrorDetails("Error watching local clipboard items", foundation::stackTraceOf(e)));
        emit(std::move(next));
      });
}

void SearchCubit::applyFilter(const std::string& query) {
  if (isClosed()) return;
  SearchState next = state();
  // The query is lower-cased to match the index's lower-cased texts.
  next.searchResults = wrapSuccess(index_.match(SearchIndex::lowered(query), state().filterType));
  emit(std::move(next));
}

void SearchCubit::search(const std::string& query) {
  if (isClosed()) return;
  // Surrounding whitespace is dropped, so "  foo " searches for "foo" and a blank query ends text
  // search.
  const std::string trimmed = trimWhiteSpace(query);
  SearchState next = state();
  next.query = trimmed;
  next.searchResults = ValueWrapper<ItemSlice>(Status::loading);
  // Loading is emitted first, so listeners see it before applyFilter emits the matches.
  emit(std::move(next));
  applyFilter(trimmed);
  // Only a non-empty query counts as a search for analytics.
  if (!trimmed.empty()) Analytics::log(std::string(analytics_events::kSearchUsed));
}

void SearchCubit::setFilterType(ClipboardItemType type) {
  if (isClosed()) return;
  SearchState next = state();
  next.filterType = type;
  emit(std::move(next));
  // state() already holds the new filter type here, because the emit above replaced it.
  applyFilter(state().query);
}

void SearchCubit::clear() {
  if (isClosed()) return;
  SearchState next = state();
  next.query.clear();
  next.searchResults = wrapInitial(ItemSlice());
  emit(std::move(next));
}

void SearchCubit::close() {
  authSub_.cancel();
  settingsSub_.cancel();
  itemsSub_.cancel();
  Cubit::close();
}

}  // namespace corvane
