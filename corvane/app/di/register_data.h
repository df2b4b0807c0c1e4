#pragma once

#include <functional>
#include <string>

#include "foundation/di/service_locator.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// The application-support folder; asked for only when a database first opens.
using FolderProvider = std::function<std::string()>;

// ClipboardDatabase on "clipboard_db.sqlite" in
// the application-support folder, opened at its first query; eager singleton.
void registerClipboardDatabase(foundation::ServiceLocator& locator,
                               FolderProvider applicationSupportDir);

// SettingsDatabase on "settings_db.sqlite" in the
// application-support folder, opened at its first query; eager singleton.
void registerSettingsDatabase(foundation::ServiceLocator& locator,
                              FolderProvider applicationSupportDir);

// ClipboardOutboxLocalDataSource as DriftClipboardOutboxLocalDataSource over
// ClipboardDatabase; lazy singleton.
// ClipboardLocalDataSource as DriftClipboardLocalDataSource over ClipboardDatabase;
// lazy singleton.
void registerClipboardLocalDataSources(foundation::ServiceLocator& locator);

// SettingsLocalDataSource as DriftSettingsLocalDataSource over SettingsDatabase; lazy
// singleton.
void registerSettingsLocalDataSource(foundation::ServiceLocator& locator);

// LocalClipboardRepository as LocalClipboardStoreImpl over ClipboardLocalDataSource,
// with an empty list cache; lazy singleton.
// LocalClipboardOutboxRepository as LocalClipboardOutboxImpl over
// ClipboardOutboxLocalDataSource; lazy singleton.
void registerLocalClipboardRepositories(foundation::ServiceLocator& locator);

// ClipboardRemoteDataSource as SupabaseRemoteDataSource; lazy singleton. No operations;
// it resolves RemoteSyncClient (registered before it) and keeps nothing.
void registerClipboardRemoteDataSource(foundation::ServiceLocator& locator);

// ClipboardRepository as SupabaseRepositoryImpl; lazy singleton. Resolves
// ClipboardRemoteDataSource and SourceAppIconService and keeps nothing.
void registerClipboardRepository(foundation::ServiceLocator& locator);

// LocalSettingsRepository as LocalSettingsRepositoryImpl; lazy singleton. No
// operations; resolves SettingsRepository and keeps nothing.
void registerLocalSettingsRepository(foundation::ServiceLocator& locator);

}  // namespace corvane
