#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// sdk::AnalyticsClient, lazy singleton: the process-wide analytics client; its instance
// id is the installation id of DeviceIdProvider, read when the first batch goes out.
void registerAnalyticsClient(foundation::ServiceLocator& locator);

// FeedbackCubit, lazy singleton, in its initial state.
void registerFeedbackCubit(foundation::ServiceLocator& locator);

// ObservabilityService as SentryObservabilityService, lazy singleton (the process-wide
// crash-report client).
void registerObservabilityService(foundation::ServiceLocator& locator);

// AnalyticsService as FirebaseAnalyticsService, lazy singleton, over sdk::AnalyticsClient.
void registerAnalyticsService(foundation::ServiceLocator& locator);

// RetentionTracker, lazy singleton, over SecureStorageService.
void registerRetentionTracker(foundation::ServiceLocator& locator);

// FeedbackService as WiredashFeedbackService, lazy singleton, with empty metadata.
void registerFeedbackService(foundation::ServiceLocator& locator);

}  // namespace corvane
