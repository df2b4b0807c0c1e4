/*
 * Stacks every feature's side-effect wrappers around one child widget. appLists gathers each
 * feature's list of wrapper factories. The constructor flattens those lists and applies the
 * factories from the back, so each factory receives the widget the later factories already built.
 */
#include "corvane/app/view/app_side_effects_listener.h"

#include <QVBoxLayout>

#include "corvane/app/routes/app_router.h"
#include "corvane/core/feedback/feedback_service.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/features/accessibility/presentation/accessibility_side_effects.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/auth/presentation/auth_side_effects.h"
#include "corvane/features/auth/presentation/logout_side_effects.h"
#include "corvane/features/clipboard/presentation/side_effects/source_app_privacy_control_side_effects.h"
#include "corvane/features/feedback/feedback_side_effects.h"
#include "corvane/features/onboarding/presentation/onboarding_side_effects.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"

namespace corvane {

namespace {

// Passed as a function rather than a router, so appRouter() is called each time the sign-out
// effects use it.
StackRouter& rootRouter() { return appRouter(); }

// A single factory. Each time it wraps a child it builds the auth effects from the locator, and on
// each event it passes the AuthCubit read fresh from the locator, detaching the resulting task.
SideEffectList authSideEffects() {
  return {[](QWidget* child) -> QWidget* {
    auto& locator = foundation::getIt();
    auto effects = std::make_shared<AuthSideEffects>(locator.get<WindowController>(),
                                                     locator.get<FeedbackService>());
    return new SafeBlocListener<AuthCubit>(
        &AuthSideEffects::listenWhen,
        [effects](QWidget*, const AuthState& state) {
          foundation::detach(effects->listener(*foundation::getIt().get<AuthCubit>(), state),
                             "AuthSideEffects");
        },
        child);
  }};
}

}  // namespace

std::vector<SideEffectList> AppSideEffectsListener::appLists() {
  return {AccessibilitySideEffects::listeners(), authSideEffects(),
          FeedbackSideEffects::listeners(),      LogoutSideEffects(nullptr, rootRouter).listeners(),
          OnboardingSideEffects::listeners(),    SourceAppPrivacyControlSideEffects::listeners()};
}

AppSideEffectsListener::AppSideEffectsListener(QWidget* child, QWidget* parent)
    : AppSideEffectsListener(child, appLists(), parent) {}

AppSideEffectsListener::AppSideEffectsListener(QWidget* child,
                                               const std::vector<SideEffectList>& lists,
                                               QWidget* parent)
    : QWidget(parent) {
  SideEffectList joined;
  // Concatenation keeps list order and the order within each list.
  for (const auto& list : lists) joined.insert(joined.end(), list.begin(), list.end());
  QWidget* wrapped = child;
  // The last listener sits innermost, so the first ends up outermost.
  for (auto it = joined.rbegin(); it != joined.rend(); ++it) wrapped = (*it)(wrapped);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A null result leaves the layout empty; that happens with a null child and no factories, or a
  // factory returning null.
  if (wrapped) layout->addWidget(wrapped);
}

}  // namespace corvane
