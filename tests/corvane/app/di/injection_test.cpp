/*
 * Checks what configureDependencies leaves in a fresh service locator: the order it makes its
 * registrations in, which services are already built and which wait for their first lookup, and
 * whether the two named caches are separate instances. Fake paths point into a temporary
 * directory, so the test can also see that registering the clipboard database creates no file
 * there. The process-wide backend client is set before configuration runs, and pending events are
 * flushed at the end.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "corvane/app/di/injection.h"
#include "corvane/core/domain/auth_repository.h"
#include "corvane/core/network/remote_sync_client.h"
#include "corvane/core/services/cache_service/cache_names.h"
#include "corvane/core/services/cache_service/cache_service.h"
#include "corvane/core/services/deep_link_service/deep_link_service.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/feedback/feedback_cubit.h"
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"
#include "corvane/features/settings/data/database/settings_database.h"
#include "foundation/async/event_loop.h"
#include "sdk/backend/backend_client.h"
#include "tests/fakes/fake_paths.h"
#include "tests/support/temp_dir.h"

using namespace corvane;

TEST(ConfigureDependencies, EagerDatabasesOnlyAndTheTwoNamedCaches) {
  test_support::TempDir dir;
  auto paths = std::make_shared<platform::FakePaths>(dir.file("support"), dir.file("tmp"));
  foundation::ServiceLocator locator;
  // Start-up makes the backend client before the registrations; here one that is off.
  sdk::backend::BackendClient::setInstance(
      std::make_shared<sdk::backend::BackendClient>(sdk::backend::BackendOptions{}));
  // Waits for the configuration task to finish, so the checks below see every registration it
  // makes.
  foundation::runUntilDone(configureDependencies(locator, paths));

  // The fixed order: the deep-link client, the storage health and the databases
  // that tell it first, the clipboard manager after the source-application provider
  // it is built from.
  const auto order = locator.registrationOrder();
  // An assertion rather than an expectation, because the four index reads below would run past the
  // end of a shorter list.
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], "platform::DeepLinkClient");
  EXPECT_EQ(order[1], "corvane::StorageHealthCubit");
  EXPECT_EQ(order[2], "corvane::ClipboardDatabase");
  EXPECT_EQ(order[3], "corvane::SettingsDatabase");
  // Gives the index of a label in the order; a label that was never registered gives order.size(),
  // one past the last index, so the comparisons below still run and fail instead of crashing.
  auto position = [&](const std::string& label) {
    return std::find(order.begin(), order.end(), label) - order.begin();
  };
  EXPECT_LT(position("corvane::SourceAppProvider"), position("corvane::BaseClipboardManager"));
  // The onboarding state holder must come directly after the feedback one, with no registration in
  // between.
  EXPECT_EQ(position("corvane::OnboardingCubit"), position("corvane::FeedbackCubit") + 1);
  EXPECT_LT(position("corvane::SettingsRepository"), position("corvane::ClipboardCubit"));

  // isReady tells built instances apart from registrations still waiting for their first get: the
  // storage health, databases, deep-link service and sync client are expected to be built, the
  // auth repository and the state holders not.
  EXPECT_TRUE(locator.isReady<StorageHealthCubit>());
  EXPECT_TRUE(locator.isReady<ClipboardDatabase>());
  EXPECT_TRUE(locator.isReady<SettingsDatabase>());
  EXPECT_TRUE(locator.isReady<DeepLinkService>()) << "the deep-link service listens at once";
  EXPECT_TRUE(locator.isReady<RemoteSyncClient>());
  EXPECT_FALSE(locator.isReady<AuthRepository>());
  EXPECT_FALSE(locator.isReady<AccessibilityCubit>()) << "no state holder before a view asks";
  EXPECT_FALSE(locator.isReady<FeedbackCubit>());
  EXPECT_FALSE(locator.isReady<OnboardingCubit>());
  EXPECT_FALSE(QDir(QString::fromStdString(dir.file("support"))).exists("clipboard_db.sqlite"))
      << "a database opens at its first query, not at registration";

  // The two caches share one generic type and differ only in the name they are looked up by; the
  // pointers are cast to void* because the two element types make the shared_ptrs unrelated types
  // that cannot be compared directly.
  auto icons = locator.get<CacheService<foundation::Bytes>>(kIconCacheName);
  auto apps = locator.get<CacheService<SourceAppModel>>(kSourceAppCacheName);
  EXPECT_NE(static_cast<void*>(icons.get()), static_cast<void*>(apps.get()));
  // The deep-link client's first calls, which no host answers here, end "not implemented".
  foundation::flushEvents();
}
