/*
 * Places a styled card inside a window, inset by the margins and at most maxWidth wide. It sits
 * either bottom-centred or at the top-right, moved away from the anchor by offset for stacking.
 * Resizing does not move it by itself: the event filter emits windowResized, and place must be
 * called again.
 */
#include "corvane/core/widgets/window_overlay_card.h"

#include <QEvent>

namespace corvane {

WindowOverlayCard::WindowOverlayCard(QWidget* window, Anchor anchor, int marginH, int marginV,
                                     int maxWidth)
    : QFrame(window),
      window_(window),
      anchor_(anchor),
      marginH_(marginH),
      marginV_(marginV),
      maxWidth_(maxWidth) {
  setAttribute(Qt::WA_StyledBackground);
  window->installEventFilter(this);
}

void WindowOverlayCard::place(int offset) {
  if (!window_) return;
  offset_ = offset;
  const QRect area = window_->rect().adjusted(marginH_, marginV_, -marginH_, -marginV_);
  const int width = std::min(maxWidth_, area.width());
  // The height follows the width where the card's layout supports that.
  const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
  QRect r(0, 0, width, height);
  if (anchor_ == Anchor::bottomCenter) {
    r.moveBottom(area.bottom() - offset);
    r.moveLeft(area.left() + (area.width() - width) / 2);
  } else {
    r.moveTop(area.top() + offset);
    r.moveRight(area.right());
  }
  setGeometry(r);
  raise();
}

bool WindowOverlayCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) Q_EMIT windowResized();
  return QFrame::eventFilter(watched, event);
}

}  // namespace corvane
