/*
 * Declares the search state holder. It owns its repositories, the index that turns each list into
 * matches, and three subscriptions chained from auth to settings to stored items, each with a flag
 * recording whether it was started.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "corvane/core/domain/auth_repository.h"
#include "corvane/core/domain/settings_repository.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_repository.h"
#include "corvane/features/clipboard/presentation/cubit/search_index.h"
#include "corvane/features/clipboard/presentation/cubit/search_state.h"
#include "foundation/bloc/cubit.h"

namespace corvane {

// Searches the live history in memory by text and type. UI thread only.
class SearchCubit : public foundation::Cubit<SearchState> {
 public:
  SearchCubit(std::shared_ptr<AuthRepository> auth, std::shared_ptr<LocalClipboardRepository> store,
              std::shared_ptr<SettingsRepository> settings);
  ~SearchCubit() override;

  void search(const std::string& query);
  void setFilterType(ClipboardItemType type);
  // Empties the query and the results; the type filter stays.
  void clear();
  void close() override;

  const std::string& currentUserId() const { return userId_; }

 private:
  void startAuthWatcher();
  void startSettingsWatcherForUser(const std::string& userId);
  void ensureLocalItemsSubscription(std::optional<int> previousCap);
  void subscribeLocalItems(int cap);
  void applyFilter(const std::string& query);

  std::shared_ptr<AuthRepository> auth_;
  std::shared_ptr<LocalClipboardRepository> store_;
  std::shared_ptr<SettingsRepository> settingsRepository_;
  // The user whose settings are watched. Each auth event for a different id replaces it.
  std::string userId_ = "anonymous";
  // The last settings received. While absent, the default history cap applies.
  std::optional<UserSettings> settings_;
  SearchIndex index_;
  foundation::Subscription authSub_;
  foundation::Subscription settingsSub_;
  // Set once a settings watch starts, so a repeated auth event for the current user does not
  // restart it.
  bool hasSettingsSub_ = false;
  foundation::Subscription itemsSub_;
  // Set once an items watch starts, so an unchanged cap still subscribes when no watch exists.
  bool hasItemsSub_ = false;
};

}  // namespace corvane
