#pragma once

#include <QPoint>
#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/screen/screen_retriever.h"

namespace corvane {

// The overlay window's size: the window options and the placement share it.
inline constexpr int kOverlayWidth = 800;
inline constexpr int kOverlayHeight = 500;

// Where the overlay's top-left corner goes: centred on the visible frame of
// the display under the pointer, 12 % of its height down (24 to 96 points).
// UI thread only.
class OverlayPositioner {
 public:
  explicit OverlayPositioner(std::shared_ptr<platform::ScreenRetriever> screens);

  QCoro::Task<QPoint> computeTopCenterPosition() const;
  // The position on one display; throws when it has no visible frame.
  static QPoint topCenterOn(const platform::Display& display);

 private:
  QCoro::Task<QPoint> underPointer() const;

  std::shared_ptr<platform::ScreenRetriever> screens_;
};

}  // namespace corvane
