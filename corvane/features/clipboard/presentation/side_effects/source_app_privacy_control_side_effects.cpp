#include "corvane/features/clipboard/presentation/side_effects/source_app_privacy_control_side_effects.h"

#include "corvane/features/clipboard/presentation/widgets/clipboard_item_details_view.h"

namespace corvane {

SideEffectList SourceAppPrivacyControlSideEffects::listeners() {
  // The holders come from the locator when a view is wrapped.
  return sourceAppPrivacyControlSideEffects(nullptr, nullptr, foundation::systemClock());
}

}  // namespace corvane
