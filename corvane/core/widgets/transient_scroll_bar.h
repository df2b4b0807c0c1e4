#pragma once

#include <QPointer>
#include <QScrollBar>
#include <memory>

#include "foundation/async/clock.h"

class QAbstractScrollArea;

namespace corvane {

// A vertical scroll bar laid over the right edge of a scroll area and shown only while the
// content moves (or its thumb is held), so the content keeps the area's full width. The
// area's own bar stays hidden and keeps the range; wheel and keys still scroll through it.
class TransientScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  // How long the bar stays after the last movement.
  static constexpr foundation::Duration kLinger = std::chrono::milliseconds(600);

  TransientScrollBar(QAbstractScrollArea* area,
                     std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~TransientScrollBar() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  void place();
  void flash();

  QPointer<QAbstractScrollArea> area_;
  std::shared_ptr<foundation::Clock> clock_;
  foundation::TimerHandle hideTimer_;
};

}  // namespace corvane
