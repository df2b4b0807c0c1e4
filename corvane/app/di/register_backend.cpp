/*
 * Registers the backend client, sign-in, deep-link and update services with the locator. Platform
 * and SDK objects are taken from their process-wide instance() accessors. The other services are
 * built over earlier registrations through factories that capture the locator by reference, so the
 * locator must outlive every lazy factory. The three eager registrations, the deep-link client,
 * the deep-link service and the remote sync client, build their instance during registration.
 * Whatever they resolve must therefore already be registered.
 */
#include "corvane/app/di/register_backend.h"

#include "corvane/core/network/supabase_remote_sync.h"
#include "corvane/core/services/app_update/app_update_service_impl.h"
#include "corvane/core/services/deep_link_service/app_links_deep_link_service.h"
#include "corvane/core/services/secure_storage/secure_storage_service.h"
#include "corvane/features/auth/data/datasources/supabase_auth_data_source.h"
#include "corvane/features/auth/data/repositories/auth_repository_impl.h"
#include "platform/deep_links/channel_deep_link_client.h"
#include "platform/updater/feed_update_framework.h"
#include "sdk/backend/backend_client.h"

namespace corvane {

using foundation::ServiceLocator;

void registerDeepLinkClient(ServiceLocator& locator) {
  locator.registerEagerSingleton<platform::DeepLinkClient>(
      []() { return platform::ChannelDeepLinkClient::instance(); });
}

void registerSupabaseClient(ServiceLocator& locator) {
  locator.registerLazySingleton<sdk::backend::BackendClient>(
      []() { return sdk::backend::BackendClient::instance(); });
}

void registerUpdateFramework(ServiceLocator& locator) {
  locator.registerLazySingleton<platform::UpdateFramework>(
      []() { return platform::FeedUpdateFramework::instance(); });
}

void registerAppUpdateService(ServiceLocator& locator) {
  // The factory runs only at the first get<AppUpdateService>, so UpdateFramework just has to be
  // registered by then, not before this call.
  locator.registerLazySingleton<AppUpdateService>([&locator]() {
    return std::make_shared<AppUpdateServiceImpl>(locator.get<platform::UpdateFramework>());
  });
}

void registerDeepLinkService(ServiceLocator& locator) {
  locator.registerEagerSingleton<DeepLinkService>([&locator]() {
    auto service =
        std::make_shared<AppLinksDeepLinkService>(locator.get<platform::DeepLinkClient>());
    // start() is called before the service is returned. Because the registration is eager, the
    // service begins listening while the dependencies are being configured, not at first use.
    service->start();
    return service;
  });
}

void registerAuthDataSource(ServiceLocator& locator) {
  // Both BackendClient and SecureStorageService are resolved at the first get<AuthDataSource>,
  // which builds either one if it does not exist yet.
  locator.registerLazySingleton<AuthDataSource>([&locator]() {
    return std::make_shared<SupabaseAuthDataSource>(locator.get<sdk::backend::BackendClient>(),
                                                    locator.get<SecureStorageService>());
  });
}

void registerRemoteSyncClient(ServiceLocator& locator) {
  // Being eager, this factory resolves the lazy BackendClient at once. The backend client is
  // therefore created at this registration, and registerSupabaseClient must run earlier.
  locator.registerEagerSingleton<RemoteSyncClient>([&locator]() {
    return std::make_shared<SupabaseRemoteSync>(locator.get<sdk::backend::BackendClient>());
  });
}

void registerAuthRepository(ServiceLocator& locator) {
  locator.registerLazySingleton<AuthRepository>(
      [&locator]() { return std::make_shared<AuthRepositoryImpl>(locator.get<AuthDataSource>()); });
}

}  // namespace corvane
