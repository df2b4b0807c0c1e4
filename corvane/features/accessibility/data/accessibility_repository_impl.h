/*
 * Declares the repository that publishes accessibility check results as a stream.
 */
#pragma once

#include <memory>

#include "corvane/core/domain/accessibility_repository.h"
#include "corvane/features/accessibility/data/accessibility_data_source.h"
#include "foundation/stream/stream_controller.h"

namespace corvane {

class AccessibilityRepositoryImpl : public AccessibilityRepository {
 public:
  AccessibilityRepositoryImpl(std::shared_ptr<foundation::StreamController<bool>> results,
                              std::shared_ptr<AccessibilityDataSource> dataSource);

  QCoro::Task<bool> checkPermission() override;
  QCoro::Task<bool> requestPermission() override;
  foundation::Stream<bool> permissionStatusStream() override;
  void dispose() override;

 private:
  // Shared with whoever created it; checkPermission adds to it and dispose closes it.
  std::shared_ptr<foundation::StreamController<bool>> results_;
  // Source of the answers; by its contract it reads errors as false.
  std::shared_ptr<AccessibilityDataSource> dataSource_;
};

}  // namespace corvane
