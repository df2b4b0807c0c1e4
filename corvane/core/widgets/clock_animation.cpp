/*
 * Drives a 0-to-1 animation from a clock's periodic ticks. start records the start time and
 * schedules a ticker every kTick. Each tick turns elapsed time into progress and eases it. The
 * final tick stops the ticker before calling onDone once. The callbacks are copied or moved out
 * before they run, so they may restart the animation safely.
 */
#include "corvane/core/widgets/clock_animation.h"

#include <QPointF>
#include <algorithm>

namespace corvane {

namespace {
QEasingCurve cubic(double x1, double y1, double x2, double y2) {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
  return c;
}
}  // namespace

QEasingCurve easeInOutCurve() { return cubic(0.42, 0, 0.58, 1); }
QEasingCurve easeCurve() { return cubic(0.25, 0.1, 0.25, 1); }

ClockAnimation::ClockAnimation(std::shared_ptr<foundation::Clock> clock,
                               foundation::Duration duration, QEasingCurve curve)
    : clock_(std::move(clock)), duration_(duration), curve_(std::move(curve)) {}

ClockAnimation::~ClockAnimation() { ticker_.cancel(); }

void ClockAnimation::start(std::function<void(double)> onValue, std::function<void()> onDone) {
  stop();
  onValue_ = std::move(onValue);
  onDone_ = std::move(onDone);
  start_ = clock_->now();
  ticker_ = clock_->periodic(kTick, [this] { tick(); });
  // The first value arrives at once, before any tick.
  if (onValue_) onValue_(0.0);
}

void ClockAnimation::stop() { ticker_.cancel(); }

void ClockAnimation::tick() {
  const double elapsed = static_cast<double>(clock_->now().difference(start_).count());
  // Progress is elapsed over duration, clamped: 80 of 200 gives 0.4, and 250 of 200 gives 1.
  const double t = std::clamp(elapsed / static_cast<double>(duration_.count()), 0.0, 1.0);
  // Cancelled before the callbacks run, so a restart from inside them keeps its new ticker.
  if (t >= 1.0) ticker_.cancel();
  // Callbacks may restart or destroy this animation: take them first.
  auto onValue = onValue_;
  // The last value is exactly 1, not the curve's value near 1.
  if (onValue) onValue(t >= 1.0 ? 1.0 : curve_.valueForProgress(t));
  if (t >= 1.0) {
    // Cleared before the call, so onDone runs only once, and a new onDone set by a restart is not
    // wiped.
    auto onDone = std::move(onDone_);
    onDone_ = nullptr;
    if (onDone) onDone();
  }
}

}  // namespace corvane
