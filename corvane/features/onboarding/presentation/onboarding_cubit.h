#pragma once

#include <memory>

#include "corvane/features/onboarding/presentation/onboarding_state.h"
#include "foundation/async/clock.h"
#include "foundation/bloc/hydrated_cubit.h"

namespace corvane {

// Decides when the toggle-window shortcut tip is shown: at the first launch,
// and once more 300 seconds into a later launch while the shortcut has never
// been used. Persisted under "OnboardingCubit". UI thread only.
class OnboardingCubit : public foundation::HydratedCubit<OnboardingState> {
 public:
  static constexpr foundation::Duration kReminderDelay = std::chrono::seconds(300);

  explicit OnboardingCubit(std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~OnboardingCubit() override;

  void boot();
  void markToggleWindowShortcutTipSeen();
  void onToggleWindowShortcutUsed();
  void close() override;

  std::optional<OnboardingState> fromJson(const foundation::Json& json) override;
  std::optional<foundation::Json> toJson(const OnboardingState& state) override;

 private:
  void scheduleReminder();
  void emitIfOpen(OnboardingState next);

  std::shared_ptr<foundation::Clock> clock_;
  foundation::TimerHandle reminder_;
};

}  // namespace corvane
