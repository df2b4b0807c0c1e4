/*
 * Registers the analytics, crash-report and feedback services as lazy singletons. The analytics
 * client is the SDK's shared instance, given an instance-id callback at its first get. The
 * analytics service builds on that client, and the retention tracker builds on secure storage.
 * FeedbackCubit, the observability service and the feedback service take nothing from the locator.
 */
#include "corvane/app/di/register_telemetry.h"

#include "corvane/core/analytics/firebase_analytics_service.h"
#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/feedback/wiredash_feedback_service.h"
#include "corvane/core/observability/sentry_observability_service.h"
#include "corvane/core/services/device_id_provider/device_id_provider.h"
#include "corvane/core/services/secure_storage/secure_storage_service.h"
#include "corvane/features/feedback/feedback_cubit.h"
#include "sdk/analytics/analytics_client.h"

namespace corvane {

void registerAnalyticsClient(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<sdk::AnalyticsClient>([&locator]() {
    auto client = sdk::AnalyticsClient::instance();
    // The id is read from DeviceIdProvider each time the client calls this callback, not now.
    // Registering the client therefore does not build the id provider, but the locator must
    // outlive the client.
    client->setInstanceIdSource(
        [&locator]() { return locator.get<DeviceIdProvider>()->getInstallationId(); });
    return client;
  });
}

void registerFeedbackCubit(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<FeedbackCubit>([]() { return std::make_shared<FeedbackCubit>(); });
}

void registerObservabilityService(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<ObservabilityService>(
      []() { return std::make_shared<SentryObservabilityService>(); });
}

void registerAnalyticsService(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<AnalyticsService>([&locator]() {
    return std::make_shared<FirebaseAnalyticsService>(locator.get<sdk::AnalyticsClient>());
  });
}

void registerRetentionTracker(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<RetentionTracker>([&locator]() {
    return std::make_shared<RetentionTracker>(locator.get<SecureStorageService>());
  });
}

void registerFeedbackService(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<FeedbackService>(
      []() { return std::make_shared<WiredashFeedbackService>(foundation::Json::object()); });
}

}  // namespace corvane
