/*
 * Paints a passage over a target widget from a transparent child that covers the target's rect.
 * start ends any overlay already on the target and creates a new one. It then runs a
 * ClockAnimation whose eased values go to progress_ and trigger a repaint through the given
 * painter; crossFade and slide are such painters. At the end, or on finish, the overlay hides,
 * drops its filter on the target and deletes itself later. The filter keeps it sized to the target
 * and above children added later.
 */
#include "corvane/core/widgets/transition_overlay.h"

#include <QEvent>
#include <QPainter>

namespace corvane {

TransitionOverlay::TransitionOverlay(QWidget* target, std::shared_ptr<foundation::Clock> clock,
                                     foundation::Duration duration, QEasingCurve curve,
                                     Painter painter)
    : QWidget(target), painter_(std::move(painter)), animation_(std::move(clock), duration, curve) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(target->rect());
  target->installEventFilter(this);
  raise();
  show();
}

TransitionOverlay* TransitionOverlay::start(QWidget* target,
                                            std::shared_ptr<foundation::Clock> clock,
                                            foundation::Duration duration, QEasingCurve curve,
                                            Painter painter) {
  // One passage at a time: a newer one replaces one still running.
  for (auto* old :
       target->findChildren<TransitionOverlay*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Each older overlay jumps to its end and deletes itself later.
    old->finish();
  }
  auto* overlay = new TransitionOverlay(target, std::move(clock), duration, std::move(curve),
                                        std::move(painter));
  // The callbacks can outlive the overlay, for instance after a newer start; the guarded pointer
  // turns them into no-ops.
  QPointer<TransitionOverlay> self(overlay);
  overlay->animation_.start(
      [self](double v) {
        if (!self) return;
        self->progress_ = v;
        self->update();
      },
      [self] {
        if (self) self->finish();
      });
  return overlay;
}

TransitionOverlay* TransitionOverlay::crossFade(QWidget* target, QPixmap before,
                                                std::shared_ptr<foundation::Clock> clock,
                                                foundation::Duration duration, QEasingCurve curve) {
  return start(target, std::move(clock), duration, std::move(curve),
               [before](QPainter& p, const QRect& r, double v) {
                 // Opacity falls from 1 at v=0 to 0 at v=1, uncovering the widget's new look.
                 p.setOpacity(1.0 - v);
                 p.drawPixmap(r.topLeft(), before);
               });
}

TransitionOverlay* TransitionOverlay::slide(QWidget* target, QPixmap from, QPixmap to, bool forward,
                                            std::shared_ptr<foundation::Clock> clock,
                                            foundation::Duration duration, QEasingCurve curve) {
  return start(target, std::move(clock), duration, std::move(curve),
               [from, to, forward](QPainter& p, const QRect& r, double v) {
                 // For width 400 and v=0.25 going forward, dx=-100, so from is at x=-100 and to at
                 // x=300; at v=1 they reach -400 and 0. Going backward, to starts at -400 and
                 // comes in from the left.
                 const int dx = static_cast<int>(r.width() * v) * (forward ? -1 : 1);
                 const int width = forward ? r.width() : -r.width();
                 p.drawPixmap(r.topLeft() + QPoint(dx, 0), from);
                 p.drawPixmap(r.topLeft() + QPoint(dx + width, 0), to);
               });
}

void TransitionOverlay::finish() {
  animation_.stop();
  progress_ = 1;
  hide();
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  deleteLater();
}

void TransitionOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  painter_(p, rect(), progress_);
}

bool TransitionOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
