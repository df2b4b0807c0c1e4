#pragma once

#include "foundation/di/service_locator.h"

// ---- Backend, sign-in, deep links and the update check ----------------------------------
namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// The deep-link platform client (platform::DeepLinkClient), the process-wide
// ChannelDeepLinkClient; eager singleton.
void registerDeepLinkClient(foundation::ServiceLocator& locator);
// The backend client (sdk::backend::BackendClient) that start-up initialised; lazy.
void registerSupabaseClient(foundation::ServiceLocator& locator);
// The update framework (platform::UpdateFramework), the process-wide
// FeedUpdateFramework; lazy.
void registerUpdateFramework(foundation::ServiceLocator& locator);
// AppUpdateService as AppUpdateServiceImpl over the update framework; lazy.
void registerAppUpdateService(foundation::ServiceLocator& locator);
// DeepLinkService as AppLinksDeepLinkService over the deep-link client, listening from its
// construction on; eager singleton.
void registerDeepLinkService(foundation::ServiceLocator& locator);
// AuthDataSource as SupabaseAuthDataSource over the backend client and SecureStorageService; lazy.
void registerAuthDataSource(foundation::ServiceLocator& locator);
// RemoteSyncClient as SupabaseRemoteSync over the backend client; eager singleton.
void registerRemoteSyncClient(foundation::ServiceLocator& locator);
// AuthRepository as AuthRepositoryImpl over AuthDataSource; lazy.
void registerAuthRepository(foundation::ServiceLocator& locator);

}  // namespace corvane
// ---- end of backend block -----------------------------------------------------------------
