#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "corvane/core/widgets/clock_animation.h"

namespace corvane {

// A picture laid over a widget while it changes underneath: the widget takes
// its new look at once (state, focus and input stay correct) and the overlay
// paints the passage from the old picture, then removes itself. It lets
// mouse events through.
class TransitionOverlay : public QWidget {
  Q_OBJECT
 public:
  using Painter = std::function<void(QPainter&, const QRect&, double progress)>;

  // Covers target; paints with painter for each eased value of the animation.
  static TransitionOverlay* start(QWidget* target, std::shared_ptr<foundation::Clock> clock,
                                  foundation::Duration duration, QEasingCurve curve,
                                  Painter painter);
  // The old picture fading out over the new look.
  static TransitionOverlay* crossFade(QWidget* target, QPixmap before,
                                      std::shared_ptr<foundation::Clock> clock,
                                      foundation::Duration duration, QEasingCurve curve);
  // The old page sliding out while the new one slides in; forward moves left.
  static TransitionOverlay* slide(QWidget* target, QPixmap from, QPixmap to, bool forward,
                                  std::shared_ptr<foundation::Clock> clock,
                                  foundation::Duration duration, QEasingCurve curve);

  double progress() const { return progress_; }
  // Ends at once (as if the time were up).
  void finish();

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TransitionOverlay(QWidget* target, std::shared_ptr<foundation::Clock> clock,
                    foundation::Duration duration, QEasingCurve curve, Painter painter);

  Painter painter_;
  ClockAnimation animation_;
  double progress_ = 0;
};

}  // namespace corvane
