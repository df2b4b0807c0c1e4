/*
 * Records each app launch in secure storage and reports it to analytics, and answers once whether
 * a clipboard capture is the first. trackAppOpened reads the first-launch time. When that time is
 * missing, it stores the current time and reports the first launch. When it is present, it works
 * out how many whole days have passed since then. In both cases it reports "app_opened" with a day
 * bucket and then stores the last-launch time. isFirstClipboardCapture keeps its answer in
 * captured_ once it knows it.
 */
#include "corvane/core/analytics/retention_tracker.h"

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "corvane/core/analytics/analytics_params.h"

namespace corvane {

namespace {
// Used as the divisor for the time difference's count, in microseconds.
constexpr std::int64_t kMicrosecondsPerDay = 24LL * 60 * 60 * 1000 * 1000;
}  // namespace

RetentionTracker::RetentionTracker(std::shared_ptr<SecureStorageService> storage,
                                   std::shared_ptr<foundation::Clock> clock)
    : storage_(std::move(storage)), clock_(std::move(clock)) {}

QCoro::Task<void> RetentionTracker::trackAppOpened() {
  const foundation::DateTime now = clock_->now().toLocal();
  auto reading = storage_->read(kFirstLaunchKey);
  const std::optional<std::string> stored = co_await std::move(reading);
  // Stays d0 on the first launch, since no time has passed.
  DayBucket bucket = DayBucket::d0;
  if (!stored) {
    auto writing = storage_->write(kFirstLaunchKey, now.toIso8601String());
    co_await std::move(writing);
    auto first = Analytics::track(std::string(analytics_events::kAppFirstLaunch));
    co_await std::move(first);
  } else {
    const foundation::DateTime firstLaunch = foundation::DateTime::parse(*stored);
    // Whole days, cut toward zero: 20 hours either way is day 0.
    const std::int64_t days = now.difference(firstLaunch).count() / kMicrosecondsPerDay;
    bucket = dayBucketForDays(days);
  }
  auto opened =
      Analytics::track(std::string(analytics_events::kAppOpened), AppOpenedParams{bucket}.toMap());
  co_await std::move(opened);
  // Written only after the report succeeds, so if tracking throws, the last-launch time stays
  // unchanged.
  auto writing = storage_->write(kLastLaunchKey, now.toIso8601String());
  co_await std::move(writing);
}

QCoro::Task<bool> RetentionTracker::isFirstClipboardCapture() {
  // The cached answer skips the storage read on every later capture.
  if (captured_) co_return false;
  auto reading = storage_->read(kFirstCaptureKey);
  const std::optional<std::string> stored = co_await std::move(reading);
  if (stored) {
    captured_ = true;
    co_return false;
  }
  // Later reads only check whether the key is present, not what value it holds.
  auto writing = storage_->write(kFirstCaptureKey, "true");
  co_await std::move(writing);
  captured_ = true;
  co_return true;
}

}  // namespace corvane
