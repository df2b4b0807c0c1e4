#pragma once

#include <functional>
#include <string>

#include "foundation/di/service_locator.h"

namespace corvane {

// The application-support folder; asked for only when a database first opens.
using FolderProvider = std::function<std::string()>;

// Row 2: ClipboardDatabase (ThirdPartyModule's clipboardDatabase) on "clipboard_db.sqlite" in
// the application-support folder, opened at its first query; eager singleton.
void registerClipboardDatabase(foundation::ServiceLocator& locator,
                               FolderProvider applicationSupportDir);

// Row 3: SettingsDatabase (ThirdPartyModule's settingsDatabase) on "settings_db.sqlite" in the
// application-support folder, opened at its first query; eager singleton.
void registerSettingsDatabase(foundation::ServiceLocator& locator,
                              FolderProvider applicationSupportDir);

// Row 27: ClipboardOutboxLocalDataSource as DriftClipboardOutboxLocalDataSource over
// ClipboardDatabase; lazy singleton.
// Row 28: ClipboardLocalDataSource as DriftClipboardLocalDataSource over ClipboardDatabase;
// lazy singleton.
void registerClipboardLocalDataSources(foundation::ServiceLocator& locator);

// Row 31: SettingsLocalDataSource as DriftSettingsLocalDataSource over SettingsDatabase; lazy
// singleton.
void registerSettingsLocalDataSource(foundation::ServiceLocator& locator);

// Row 36: LocalClipboardRepository as LocalClipboardStoreImpl over ClipboardLocalDataSource,
// with an empty list cache; lazy singleton.
// Row 37: LocalClipboardOutboxRepository as LocalClipboardOutboxImpl over
// ClipboardOutboxLocalDataSource; lazy singleton.
void registerLocalClipboardRepositories(foundation::ServiceLocator& locator);

// Row 42: ClipboardRemoteDataSource as SupabaseRemoteDataSource; lazy singleton. No operations;
// it does not resolve RemoteSyncClient (row 34) yet.
void registerClipboardRemoteDataSource(foundation::ServiceLocator& locator);

// Row 48: ClipboardRepository as SupabaseRepositoryImpl; lazy singleton. Resolves
// ClipboardRemoteDataSource and SourceAppIconService (row 44).
void registerClipboardRepository(foundation::ServiceLocator& locator);

// Row 53: LocalSettingsRepository as LocalSettingsRepositoryImpl; lazy singleton. No
// operations; it does not resolve SettingsRepository (row 49) yet.
void registerLocalSettingsRepository(foundation::ServiceLocator& locator);

}  // namespace corvane
