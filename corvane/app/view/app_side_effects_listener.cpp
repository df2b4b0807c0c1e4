#include "corvane/app/view/app_side_effects_listener.h"

#include "corvane/features/clipboard/presentation/widgets/clipboard_item_details_view.h"

#include <QVBoxLayout>

namespace corvane {

std::vector<SideEffectList> AppSideEffectsListener::appLists() {
  // The features mount their lists here as they land; until then each is empty.
  const SideEffectList accessibilitySideEffects;
  const SideEffectList authSideEffects;
  const SideEffectList feedbackSideEffects;
  const SideEffectList logoutSideEffects;
  const SideEffectList onboardingSideEffects;
  const SideEffectList sourceAppPrivacyControlSideEffects =
      corvane::sourceAppPrivacyControlSideEffects();
  return {accessibilitySideEffects, authSideEffects,       feedbackSideEffects,
          logoutSideEffects,        onboardingSideEffects, sourceAppPrivacyControlSideEffects};
}

AppSideEffectsListener::AppSideEffectsListener(QWidget* child, QWidget* parent)
    : AppSideEffectsListener(child, appLists(), parent) {}

AppSideEffectsListener::AppSideEffectsListener(QWidget* child,
                                               const std::vector<SideEffectList>& lists,
                                               QWidget* parent)
    : QWidget(parent) {
  SideEffectList joined;
  for (const auto& list : lists) joined.insert(joined.end(), list.begin(), list.end());
  QWidget* wrapped = child;
  // The last listener sits innermost, so the first ends up outermost.
  for (auto it = joined.rbegin(); it != joined.rend(); ++it) wrapped = (*it)(wrapped);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (wrapped) layout->addWidget(wrapped);
}

}  // namespace corvane
