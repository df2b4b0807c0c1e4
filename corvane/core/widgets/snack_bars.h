#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/widgets/window_overlay_card.h"
#include "foundation/async/clock.h"

namespace corvane {

struct SnackBarAction {
  QString label;
  std::function<void()> onPressed;
};

// A floating bar at the bottom of the window.
struct SnackBar {
  QWidget* content = nullptr;  // taken over by the bar
  foundation::Duration duration = std::chrono::seconds(4);
  // Absent: as the theme says.
  std::optional<bool> showCloseIcon;
  std::optional<SnackBarAction> action;

  // A bar showing one line of text.
  static SnackBar text(const QString& text,
                       foundation::Duration duration = std::chrono::seconds(4));
};

class SnackBarView : public WindowOverlayCard {
  Q_OBJECT
 public:
  SnackBarView(QWidget* window, SnackBar bar, std::shared_ptr<foundation::Clock> clock);
  ~SnackBarView() override;
  void dismiss();

 private:
  foundation::TimerHandle timer_;
};

// The snack bars of a window: one at a time, a new one replaces the shown one.
class SnackBars {
 public:
  static QPointer<SnackBarView> show(
      QWidget* context, SnackBar bar,
      std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  static SnackBarView* current(QWidget* context);
  static void hideCurrent(QWidget* context);
};

}  // namespace corvane
