#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// Row 6: sdk::AnalyticsClient, lazy singleton: the process-wide analytics client; its instance
// id is the installation id of DeviceIdProvider, read when the first batch goes out.
void registerAnalyticsClient(foundation::ServiceLocator& locator);

// Row 12: FeedbackCubit, lazy singleton, in its initial state.
void registerFeedbackCubit(foundation::ServiceLocator& locator);

// Row 17: ObservabilityService as SentryObservabilityService, lazy singleton (the process-wide
// crash-report client).
void registerObservabilityService(foundation::ServiceLocator& locator);

// Row 18: AnalyticsService as FirebaseAnalyticsService, lazy singleton, over row 6.
void registerAnalyticsService(foundation::ServiceLocator& locator);

// Row 21: RetentionTracker, lazy singleton, over SecureStorageService.
void registerRetentionTracker(foundation::ServiceLocator& locator);

// Row 22: FeedbackService as WiredashFeedbackService, lazy singleton, with empty metadata.
void registerFeedbackService(foundation::ServiceLocator& locator);

}  // namespace corvane
