/*
 * Checks that the telemetry register functions put lazy singletons into a ServiceLocator, each
 * with the expected implementation type. A memory secure storage and a fixed device id provider
 * are registered first as the services' inputs. The registrations run in one batch before any get,
 * so that each type can be checked for laziness on its first lookup. The test finishes by showing
 * that the retention tracker writes through the registered storage.
 */
#include <gtest/gtest.h>

#include "corvane/app/di/register_telemetry.h"
#include "corvane/core/analytics/firebase_analytics_service.h"
#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/feedback/wiredash_feedback_service.h"
#include "corvane/core/observability/sentry_observability_service.h"
#include "corvane/core/services/device_id_provider/device_id_provider.h"
#include "corvane/features/feedback/feedback_cubit.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/memory_secure_storage.h"

namespace {

// Returns a fixed id, so that no platform lookup is involved.
class FixedDeviceIdProvider : public corvane::DeviceIdProvider {
 public:
  QCoro::Task<std::string> getInstallationId() override { co_return "install-9"; }
};

// isReady must be false before the first get, so this has to run before anything else resolves T.
// It then checks that two gets return the same pointer.
template <typename T>
void expectOneInstance(foundation::ServiceLocator& locator) {
  EXPECT_FALSE(locator.isReady<T>());  // lazy
  auto first = locator.get<T>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(locator.get<T>(), first);
}

TEST(TelemetryRegistration, ServicesAreLazySingletonsOfTheirImplementations) {
  foundation::ServiceLocator locator;
  auto storage = std::make_shared<test_support::MemorySecureStorage>();
  locator.registerSingleton<corvane::SecureStorageService>(storage);
  locator.registerSingleton<corvane::DeviceIdProvider>(std::make_shared<FixedDeviceIdProvider>());
  corvane::registerAnalyticsClient(locator);
  corvane::registerFeedbackCubit(locator);
  corvane::registerObservabilityService(locator);
  corvane::registerAnalyticsService(locator);
  corvane::registerRetentionTracker(locator);
  corvane::registerFeedbackService(locator);

  expectOneInstance<sdk::AnalyticsClient>(locator);
  expectOneInstance<corvane::FeedbackCubit>(locator);
  expectOneInstance<corvane::ObservabilityService>(locator);
  expectOneInstance<corvane::AnalyticsService>(locator);
  expectOneInstance<corvane::RetentionTracker>(locator);
  expectOneInstance<corvane::FeedbackService>(locator);

  // The locator hands out the process-wide analytics client, not a new one.
  EXPECT_EQ(locator.get<sdk::AnalyticsClient>(), sdk::AnalyticsClient::instance());
  EXPECT_NE(std::dynamic_pointer_cast<corvane::SentryObservabilityService>(
                locator.get<corvane::ObservabilityService>()),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<corvane::FirebaseAnalyticsService>(
                locator.get<corvane::AnalyticsService>()),
            nullptr);
  auto feedback = std::dynamic_pointer_cast<corvane::WiredashFeedbackService>(
      locator.get<corvane::FeedbackService>());
  ASSERT_NE(feedback, nullptr);
  EXPECT_TRUE(feedback->metadata().empty());
  EXPECT_FALSE(locator.get<corvane::FeedbackCubit>()->state().requested);

  // The tracker works on the registered secure storage.
  EXPECT_TRUE(foundation::runUntilDone(
      locator.get<corvane::RetentionTracker>()->isFirstClipboardCapture()));
  EXPECT_EQ(storage->values.at(corvane::RetentionTracker::kFirstCaptureKey), "true");

  // The process-wide client outlives this locator.
  sdk::AnalyticsClient::instance()->setInstanceIdSource({});
}

}  // namespace
