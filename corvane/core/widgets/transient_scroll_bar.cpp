/*
 * Overlays a vertical bar on a scroll area whose own bar is switched off but still holds the range
 * and value; signals copy changes both ways between the two. Any movement calls flash, which
 * places the overlay at the right edge, shows it and arms a clock timer that hides it after
 * kLinger unless the thumb is held. The event filter catches the area's resize events and
 * re-places the bar.
 */
#include "corvane/core/widgets/transient_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include "corvane/core/theme/theme_controller.h"

namespace corvane {

namespace {
// Gap in pixels kept from the area's top, bottom and right edges.
constexpr int kInset = 2;
}

TransientScrollBar::TransientScrollBar(QAbstractScrollArea* area,
                                       std::shared_ptr<foundation::Clock> clock)
    : QScrollBar(Qt::Vertical, area), area_(area), clock_(std::move(clock)) {
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QScrollBar* inner = area->verticalScrollBar();
  follow();
  connect(inner, &QScrollBar::rangeChanged, this, [this](int, int max) {
    follow();
    // Nothing is left to scroll, so the overlay goes at once.
    if (max <= minimum()) hide();
  });
  connect(inner, &QScrollBar::valueChanged, this, [this](int v) {
    setValue(v);
    flash();
  });
  connect(this, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
  connect(this, &QScrollBar::sliderReleased, this, [this] { flash(); });
  area->installEventFilter(this);
  hide();
}

TransientScrollBar::~TransientScrollBar() { hideTimer_.cancel(); }

void TransientScrollBar::follow() {
  if (!area_) return;
  QScrollBar* inner = area_->verticalScrollBar();
  setRange(inner->minimum(), inner->maximum());
  setPageStep(inner->pageStep());
  setSingleStep(inner->singleStep());
  setValue(inner->value());
}

void TransientScrollBar::place() {
  if (!area_) return;
  const int t = currentTheme().scrollbarThickness;
  setGeometry(area_->width() - t - kInset, kInset, t, std::max(0, area_->height() - 2 * kInset));
}

void TransientScrollBar::flash() {
  if (maximum() <= minimum()) return;
  follow();
  place();
  show();
  raise();
  hideTimer_.cancel();
  QPointer<TransientScrollBar> self(this);
  hideTimer_ = clock_->singleShot(kLinger, [self] {
    // A held thumb keeps the bar visible; releasing it flashes again.
    if (self && !self->isSliderDown()) self->hide();
  });
}

bool TransientScrollBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_ && event->type() == QEvent::Resize) place();
  return QScrollBar::eventFilter(watched, event);
}

}  // namespace corvane
