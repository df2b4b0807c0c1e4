/*
 * Checks that the host registrations add lazy singletons to a service locator: registering builds
 * nothing, the first get builds an object along with what it depends on, and later gets return the
 * same pointer. Hydrated storage is set to an in-memory one before the accessibility cubit is
 * built and is cleared at the end. The two named caches are registered by hand with in-memory
 * fakes, so the icon service and the source app provider have caches to resolve.
 */
#include <gtest/gtest.h>

#include "corvane/app/di/register_host.h"
#include "corvane/core/clipboard_manager/base_clipboard_manager.h"
#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/platform/source_app/source_app_provider.h"
#include "corvane/core/services/cache_service/cache_names.h"
#include "corvane/core/services/paste_to_app_service/paste_to_app_service.h"
#include "corvane/core/services/source_app_icon_service/source_app_icon_service.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/in_memory_cache_service.h"

using namespace corvane;

TEST(RegisterHost, ServicesAreLazySingletonsBuiltFromTheirCollaborators) {
  foundation::setHydratedStorage(std::make_shared<foundation::InMemoryHydratedStorage>());
  foundation::ServiceLocator locator;
  auto clock = foundation::systemClock();
  locator.registerSingleton<CacheService<foundation::Bytes>>(
      std::make_shared<test_fakes::InMemoryCacheService<foundation::Bytes>>(clock), kIconCacheName);
  locator.registerSingleton<CacheService<SourceAppModel>>(
      std::make_shared<test_fakes::InMemoryCacheService<SourceAppModel>>(clock),
      kSourceAppCacheName);
  registerPasteToAppService(locator);
  registerAccessibilityDataSource(locator);
  registerAccessibilityRepository(locator);
  registerAccessibilityCubit(locator);
  registerSourceAppIconService(locator);
  registerSourceAppProvider(locator);
  registerBaseClipboardManager(locator);
  EXPECT_FALSE(locator.isReady<AccessibilityCubit>());
  EXPECT_FALSE(locator.isReady<BaseClipboardManager>());

  auto cubit = locator.get<AccessibilityCubit>();
  EXPECT_EQ(cubit, locator.get<AccessibilityCubit>());
  // Nothing in the test asks for the repository directly, so its readiness here shows that
  // building the cubit resolved it.
  EXPECT_TRUE(locator.isReady<AccessibilityRepository>()) << "built with the state holder";
  EXPECT_TRUE(locator.get<PasteToAppService>());
  EXPECT_TRUE(locator.get<SourceAppIconService>());
  auto manager = locator.get<BaseClipboardManager>();
  // Likewise, the provider was built only because the clipboard manager asked for it.
  EXPECT_TRUE(locator.isReady<SourceAppProvider>());
  EXPECT_EQ(manager, locator.get<BaseClipboardManager>());
  // The manager is disposed and the cubit closed before the hydrated storage is cleared, so
  // neither shuts down without it.
  foundation::runUntilDone(manager->dispose());
  cubit->close();
  foundation::setHydratedStorage(nullptr);
}
