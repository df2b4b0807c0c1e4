#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/domain/retention/retention_policy.h"
#include "foundation/async/clock.h"
#include "foundation/stream/subscription.h"

namespace corvane {

class ClipboardBadge;
class SettingsCubit;
struct ThemeData;

struct RetentionBadge {
  QString label;
  QColor color;
};

// The badge that says when the item will be removed under the retention setting: nothing with
// more than 6 hours left in a list row, always something (unless retention is unlimited) in
// the details. Days that are not an offered choice count as one day.
std::optional<RetentionBadge> retentionBadgeFor(const ClipboardItem& item, int retentionDays,
                                                RetentionDisplayMode mode,
                                                std::shared_ptr<foundation::Clock> clock,
                                                const ThemeData& theme);

// The retention days of the loaded settings, 7 when none are loaded.
int retentionDaysOf(const SettingsCubit& settings);

class RetentionWarningBadge : public QWidget {
  Q_OBJECT
 public:
  RetentionWarningBadge(const ClipboardItem& item, RetentionDisplayMode mode,
                        std::shared_ptr<SettingsCubit> settings,
                        std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                        QWidget* parent = nullptr);
  // The item shared with its holder, not copied.
  RetentionWarningBadge(std::shared_ptr<const ClipboardItem> item, RetentionDisplayMode mode,
                        std::shared_ptr<SettingsCubit> settings,
                        std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                        QWidget* parent = nullptr);
  ~RetentionWarningBadge() override;

  // The label shown; empty when no badge is shown.
  QString shownLabel() const;

 private:
  void rebuild();

  std::shared_ptr<const ClipboardItem> item_;
  RetentionDisplayMode mode_;
  std::shared_ptr<SettingsCubit> settings_;
  std::shared_ptr<foundation::Clock> clock_;
  int days_ = 7;
  ClipboardBadge* badge_;
  foundation::Subscription sub_;
};

}  // namespace corvane
