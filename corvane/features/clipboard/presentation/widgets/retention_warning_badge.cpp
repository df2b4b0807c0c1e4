/*
 * Turns an item's retention warning into a badge and keeps a widget showing it. retentionBadgeFor
 * asks a RetentionWarningPolicy for the item's warning and maps it to a label and color; the
 * widget calls it through rebuild at construction and whenever the settings' retention days
 * change, hiding its badge when there is none. The badge is not recomputed as the clock advances,
 * only on those two occasions.
 */
#include "corvane/features/clipboard/presentation/widgets/retention_warning_badge.h"

#include <QHBoxLayout>

#include "corvane/core/domain/history_choices.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_badge.h"

namespace corvane {

std::optional<RetentionBadge> retentionBadgeFor(const ClipboardItem& item, int retentionDays,
                                                RetentionDisplayMode mode,
                                                std::shared_ptr<foundation::Clock> clock,
                                                const ThemeData& theme) {
  // 21600 s is six hours, the window given to the policy.
  const RetentionWarningPolicy policy(std::move(clock), retentionFromDays(retentionDays),
                                      std::chrono::seconds(21600));
  const RetentionWarning warning = policy.evaluate(item, mode);
  const auto label = ClipboardUiHelper::resolveLabel(warning);
  // No badge without a label, with an empty one, or at level none even when a label exists.
  if (!label || label->isEmpty() || warning.level == RetentionWarningLevel::none)
    return std::nullopt;
  // Danger takes the error color; any other level takes errorContainer.
  return RetentionBadge{*label, warning.level == RetentionWarningLevel::danger
                                    ? theme.colors.error
                                    : theme.colors.errorContainer};
}

int retentionDaysOf(const SettingsCubit& settings) {
  const auto& value = settings.state().settings.value();
  return value ? value->retentionDays : 7;
}

// The item is copied once into a shared pointer and the other constructor does the work.
RetentionWarningBadge::RetentionWarningBadge(const ClipboardItem& item, RetentionDisplayMode mode,
                                             std::shared_ptr<SettingsCubit> settings,
                                             std::shared_ptr<foundation::Clock> clock,
                                             QWidget* parent)
    : RetentionWarningBadge(std::make_shared<const ClipboardItem>(item), mode, std::move(settings),
                            std::move(clock), parent) {}

RetentionWarningBadge::RetentionWarningBadge(std::shared_ptr<const ClipboardItem> item,
                                             RetentionDisplayMode mode,
                                             std::shared_ptr<SettingsCubit> settings,
                                             std::shared_ptr<foundation::Clock> clock,
                                             QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      mode_(mode),
      settings_(std::move(settings)),
      clock_(std::move(clock)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  badge_ = new ClipboardBadge(std::nullopt, QString(), this);
  row->addWidget(badge_);
  row->addStretch();
  // Without settings days_ stays at 7 and nothing listens.
  if (settings_) {
    days_ = retentionDaysOf(*settings_);
    // Only a change of days rebuilds; other settings updates are ignored.
    sub_ = settings_->stream().listen([this](const SettingsState&) {
      const int days = retentionDaysOf(*settings_);
      if (days == days_) return;
      days_ = days;
      rebuild();
    });
  }
  rebuild();
}

// Cancelled so the listener, which captures this, stops before the widget is gone.
RetentionWarningBadge::~RetentionWarningBadge() { sub_.cancel(); }

void RetentionWarningBadge::rebuild() {
  const auto badge = retentionBadgeFor(*item_, days_, mode_, clock_, currentTheme());
  // The badge widget is hidden, not removed, when there is nothing to show; shownLabel reads that.
  badge_->setVisible(badge.has_value());
  if (badge) badge_->setLabel(badge->color, badge->label);
}

QString RetentionWarningBadge::shownLabel() const {
  return badge_->isHidden() ? QString() : badge_->text();
}

}  // namespace corvane
