/*
 * Shows the toggle-window shortcut tip as a ten-second info toast naming the current shortcut,
 * then marks it seen in OnboardingCubit. The listener reacts only when the tip flag turns on. A
 * tip already raised when the listener is built is shown after the next frame instead, if the view
 * is still mounted and the tip is still due.
 */
#include "corvane/features/onboarding/presentation/onboarding_side_effects.h"

#include <QPointer>

#include "corvane/core/domain/user_settings.h"
#include "corvane/core/extensions/text_case.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/widgets/mounted.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"
#include "corvane/l10n/localizations_of.h"
#include "engine/frame/frame.h"

namespace corvane {

namespace {

void showTip(QWidget* context, const std::shared_ptr<foundation::Clock>& clock) {
  const QString shortcut = "`" + OnboardingSideEffects::toggleWindowShortcut() + "`";
  Toast toast;
  toast.title = sentenceCase("Quick Access");
  toast.description = localizationsOf(context).toggleWindowQuickAccess(shortcut);
  toast.kind = ToastKind::info;
  toast.displayTime = std::chrono::seconds(10);
  toast.descriptionRole = TextRole::bodyMedium;
  toast.primaryDescription = true;
  toast.pauseOnHover = true;
  ToastOverlay::show(context, toast, clock);
  // copyWith(false, true) lowers the flag, so the next rise counts as a new tip for the listener.
  foundation::getIt().get<OnboardingCubit>()->markToggleWindowShortcutTipSeen();
}

}  // namespace

QString OnboardingSideEffects::toggleWindowShortcut() {
  auto& locator = foundation::getIt();
  // SettingsCubit may be unregistered or its settings not yet loaded; both cases, like a missing
  // "toggle_window" entry, give the default.
  if (locator.isRegistered<SettingsCubit>()) {
    const auto& settings = locator.get<SettingsCubit>()->state().settings.value();
    if (settings) {
      const auto it = settings->shortcuts.find("toggle_window");
      if (it != settings->shortcuts.end()) return QString::fromStdString(it->second);
    }
  }
  return UserSettings::kDefaultToggleWindowShortcut;
}

SideEffectList OnboardingSideEffects::listeners(std::shared_ptr<foundation::Clock> clock) {
  return {[clock](QWidget* child) -> QWidget* {
    auto* listener = new SafeBlocListener<OnboardingCubit>(
        [](const OnboardingState& previous, const OnboardingState& next) {
          // Fires only on a change to true; the change back to false made when the tip is marked
          // seen shows nothing.
          return previous.showToggleWindowShortcutTip != next.showToggleWindowShortcutTip &&
                 next.showToggleWindowShortcutTip;
        },
        [clock](QWidget* context, const OnboardingState&) { showTip(context, clock); }, child);
    // A rise emitted before this listener existed would never pass the change test, so the current
    // state is checked here.
    if (foundation::getIt().get<OnboardingCubit>()->state().showToggleWindowShortcutTip) {
      QPointer<QWidget> view(listener);
      engine::Frame::instance().addPostFrameCallback([view, clock] {
        // The state is read again, because the tip may have been handled before the frame ran.
        if (view && isMounted(view) &&
            foundation::getIt().get<OnboardingCubit>()->state().showToggleWindowShortcutTip)
          showTip(view, clock);
      });
    }
    return listener;
  }};
}

}  // namespace corvane
