#pragma once

#include <memory>

#include "corvane/core/domain/accessibility_repository.h"
#include "corvane/features/accessibility/presentation/accessibility_state.h"
#include "foundation/bloc/hydrated_cubit.h"

namespace corvane {

// The accessibility permission as last seen, persisted as {"hasPermission"}.
class AccessibilityCubit : public foundation::HydratedCubit<AccessibilityState> {
 public:
  explicit AccessibilityCubit(std::shared_ptr<AccessibilityRepository> repository);
  ~AccessibilityCubit() override;

  QCoro::Task<void> checkPermission();
  // Follows the repository's answers, replacing an earlier subscription.
  void listenToPermissionChanges();
  void close() override;

  std::optional<AccessibilityState> fromJson(const foundation::Json& json) override;
  std::optional<foundation::Json> toJson(const AccessibilityState& state) override;

 private:
  void emitIfOpen(AccessibilityState next);

  std::shared_ptr<AccessibilityRepository> repository_;
  foundation::Subscription subscription_;
};

}  // namespace corvane
