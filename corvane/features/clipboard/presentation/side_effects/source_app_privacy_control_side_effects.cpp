#include "corvane/features/clipboard/presentation/side_effects/source_app_privacy_control_side_effects.h"

#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/settings/presentation/settings_cubit.h"
#include "corvane/l10n/localizations_of.h"

namespace corvane {

namespace {

using Result = ValueWrapper<SourceApp>;
using Texts = QString (AppLocalizations::*)(const QString&) const;

// The application type has no equality of its own: its fields decide.
bool sameApp(const std::optional<SourceApp>& a, const std::optional<SourceApp>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->bundleId == b->bundleId && a->name == b->name && a->icon == b->icon;
}

bool sameResult(const Result& a, const Result& b) {
  return a.status() == b.status() && sameApp(a.value(), b.value()) &&
         a.error().has_value() == b.error().has_value();
}

SideEffectListener onResult(Result SettingsState::*result, Texts title, Texts description) {
  return [=](QWidget* child) -> QWidget* {
    return new SafeBlocListener<SettingsCubit>(
        [result](const SettingsState& previous, const SettingsState& next) {
          return !sameResult(previous.*result, next.*result);
        },
        [=](QWidget* context, const SettingsState& state) {
          const Result& outcome = state.*result;
          if (outcome.isSuccess() && outcome.value()) {
            const QString name = QString::fromStdString(outcome.value()->name);
            const AppLocalizations& texts = localizationsOf(context);
            ToastOverlay::show(context, Toast{(texts.*title)(name), (texts.*description)(name),
                                              ToastKind::success, std::chrono::seconds(10)});
          }
          foundation::getIt().get<ClipboardDetailCubit>()->clearSelection();
        },
        child);
  };
}

}  // namespace

SideEffectList SourceAppPrivacyControlSideEffects::listeners() {
  return {onResult(&SettingsState::excludeAppResult, &AppLocalizations::appNoLongerTracked,
                   &AppLocalizations::appNoLongerTrackedDescription),
          onResult(&SettingsState::includeAppResult, &AppLocalizations::trackingResumedForApp,
                   &AppLocalizations::trackingResumedForAppDescription)};
}

}  // namespace corvane
