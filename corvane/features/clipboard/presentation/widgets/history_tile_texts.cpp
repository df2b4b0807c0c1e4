/*
 * Fills the TileTexts callbacks of the history list from clipboard helpers. These cover immediate
 * and deferred code detection, the type badge label in sentence case, the relative time from the
 * item and a given now, and the retention warning badge shown while a row is hovered.
 */
#include "corvane/features/clipboard/presentation/widgets/history_tile_texts.h"

#include "corvane/core/extensions/text_case.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"
#include "corvane/features/clipboard/presentation/widgets/retention_warning_badge.h"

namespace corvane {

TileTexts historyTileTexts(std::shared_ptr<SettingsCubit> settings,
                           std::shared_ptr<foundation::Clock> clock) {
  TileTexts t;
  t.isCode = [](const ClipboardItem& item) { return ClipboardItemCodeExtension::isCode(item); };
  t.detectingCode = [](const std::shared_ptr<const ClipboardItem>& item) {
    return ClipboardItemCodeExtension::detectLater(item);
  };
  t.typeBadge = [](const ClipboardItem& item, bool) -> QString {
    const auto label = ClipboardUiHelper::typeBadgeLabel(item);
    return label ? sentenceCase(*label) : QString();
  };
  t.timeText = [](const ClipboardItem& item, const foundation::DateTime& now) {
    return QString::fromStdString(ClipboardItemHelper::timeAgo(item, now));
  };
  // The settings and clock pointers are captured by value, so they live as long as any copy of the
  // returned TileTexts.
  t.hoverBadge = [settings,
                  clock](const ClipboardItem& item) -> std::optional<std::pair<QString, QColor>> {
    // With no settings the retention period is taken as 7 days.
    const int days = settings ? retentionDaysOf(*settings) : 7;
    const auto badge =
        retentionBadgeFor(item, days, RetentionDisplayMode::badgeOnly, clock, currentTheme());
    if (!badge) return std::nullopt;
    // Badge labels are shown in sentence case, as ClipboardBadge shows them.
    return std::make_pair(sentenceCase(badge->label), badge->color);
  };
  return t;
}

}  // namespace corvane
