#pragma once

#include "foundation/di/service_locator.h"

// ---- Backend, sign-in, deep links and the update check ----------------------------------
namespace corvane {

// Row 1: the deep-link platform client (platform::DeepLinkClient), the process-wide
// ChannelDeepLinkClient; eager singleton.
void registerDeepLinkClient(foundation::ServiceLocator& locator);
// Row 7: the backend client (sdk::backend::BackendClient) that start-up initialised; lazy.
void registerSupabaseClient(foundation::ServiceLocator& locator);
// Row 10: the update framework (platform::UpdateFramework), the process-wide
// FeedUpdateFramework; lazy.
void registerUpdateFramework(foundation::ServiceLocator& locator);
// Row 25: AppUpdateService as AppUpdateServiceImpl over row 10; lazy.
void registerAppUpdateService(foundation::ServiceLocator& locator);
// Row 30: DeepLinkService as AppLinksDeepLinkService over row 1, listening from its
// construction on; eager singleton.
void registerDeepLinkService(foundation::ServiceLocator& locator);
// Row 32: AuthDataSource as SupabaseAuthDataSource over row 7 and SecureStorageService; lazy.
void registerAuthDataSource(foundation::ServiceLocator& locator);
// Row 34: RemoteSyncClient as SupabaseRemoteSync over row 7; eager singleton.
void registerRemoteSyncClient(foundation::ServiceLocator& locator);
// Row 38: AuthRepository as AuthRepositoryImpl over AuthDataSource; lazy.
void registerAuthRepository(foundation::ServiceLocator& locator);

}  // namespace corvane
// ---- end of backend block -----------------------------------------------------------------
