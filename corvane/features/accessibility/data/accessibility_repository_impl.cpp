/*
 * Forwards permission questions to the data source. Each check's answer is also added to the
 * shared controller, whose stream, with repeats dropped, is the status stream; dispose closes the
 * controller.
 */
#include "corvane/features/accessibility/data/accessibility_repository_impl.h"

namespace corvane {

AccessibilityRepositoryImpl::AccessibilityRepositoryImpl(
    std::shared_ptr<foundation::StreamController<bool>> results,
    std::shared_ptr<AccessibilityDataSource> dataSource)
    : results_(std::move(results)), dataSource_(std::move(dataSource)) {}

QCoro::Task<bool> AccessibilityRepositoryImpl::checkPermission() {
  auto check = dataSource_->checkPermission();
  const bool granted = co_await std::move(check);
  results_->add(granted);
  co_return granted;
}

QCoro::Task<bool> AccessibilityRepositoryImpl::requestPermission() {
  auto request = dataSource_->requestPermission();
  const bool granted = co_await std::move(request);
  // A request's answer is returned but not published; only a check feeds the stream.
  co_return granted;
}

foundation::Stream<bool> AccessibilityRepositoryImpl::permissionStatusStream() {
  return results_->stream().distinct();
}

void AccessibilityRepositoryImpl::dispose() { results_->close(); }

}  // namespace corvane
