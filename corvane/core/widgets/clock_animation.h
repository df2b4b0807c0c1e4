#pragma once

#include <QEasingCurve>
#include <functional>
#include <memory>

#include "foundation/async/clock.h"

namespace corvane {

// The two curves the shell animates with (as cubic Béziers).
QEasingCurve easeInOutCurve();  // (0.42, 0, 0.58, 1)
QEasingCurve easeCurve();       // (0.25, 0.1, 0.25, 1)

// An animation from 0 to 1 driven by an injected clock, so tests move it with
// FakeClock. UI thread only.
class ClockAnimation {
 public:
  ClockAnimation(std::shared_ptr<foundation::Clock> clock, foundation::Duration duration,
                 QEasingCurve curve);
  ~ClockAnimation();
  ClockAnimation(const ClockAnimation&) = delete;
  ClockAnimation& operator=(const ClockAnimation&) = delete;

  // Calls onValue with the eased value at once (0) and on every tick, and
  // onDone after the value 1. Starting again restarts.
  void start(std::function<void(double)> onValue, std::function<void()> onDone = {});
  // Stops without calling onDone.
  void stop();
  bool isRunning() const { return ticker_.isActive(); }

  static constexpr foundation::Duration kTick = std::chrono::milliseconds(16);

 private:
  void tick();

  std::shared_ptr<foundation::Clock> clock_;
  foundation::Duration duration_;
  QEasingCurve curve_;
  foundation::DateTime start_;
  foundation::TimerHandle ticker_;
  std::function<void(double)> onValue_;
  std::function<void()> onDone_;
};

}  // namespace corvane
