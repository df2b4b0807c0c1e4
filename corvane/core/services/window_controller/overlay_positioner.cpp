/*
 * Computes where the overlay window's top-left corner goes. computeTopCenterPosition first tries
 * underPointer, which awaits the display list and the pointer position from the screen retriever
 * and picks the display whose visible frame contains the pointer. Any exception on that path is
 * logged, and the primary display is used instead. topCenterOn turns one display's visible frame
 * into the point.
 */
#include "corvane/core/services/window_controller/overlay_positioner.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("window", "OverlayPositioner");

}  // namespace

OverlayPositioner::OverlayPositioner(std::shared_ptr<platform::ScreenRetriever> screens)
    : screens_(std::move(screens)) {}

QPoint OverlayPositioner::topCenterOn(const platform::Display& display) {
  if (!display.visiblePosition || !display.visibleSize)
    throw foundation::Exception("The display " + display.id + " has no visible frame");
  const double left = display.visiblePosition->x(), top = display.visiblePosition->y();
  const double width = display.visibleSize->width(), height = display.visibleSize->height();
  // Halves round away from zero (std::lround), not to even.
  const long x = std::lround(left + (width - kOverlayWidth) / 2);
  // The 800-wide overlay is centred horizontally, and the vertical offset is 12 % of the height
  // clamped to 24..96. For example, a frame at (0, 25) sized 1440 x 875 gives x = 320 and 0.12 ×
  // 875 = 105 → 96, so y = 121; a 150-high frame gives 18 → 24.
  const long y = std::lround(top + std::min(96.0, std::max(24.0, 0.12 * height)));
  return QPoint(int(x), int(y));
}

QCoro::Task<QPoint> OverlayPositioner::underPointer() const {
  auto listing = screens_->getAllDisplays();
  // Both queries are awaited before any check, so a failing listing or pointer query throws out to
  // computeTopCenterPosition's catch.
  const std::vector<platform::Display> displays = co_await std::move(listing);
  auto pointer = screens_->getCursorScreenPoint();
  const QPointF p = co_await std::move(pointer);
  // An empty list throws here and is caught by computeTopCenterPosition, which then uses the
  // primary display.
  if (displays.empty()) throw foundation::Exception("No display");
  for (const platform::Display& d : displays) {
    if (!d.visiblePosition || !d.visibleSize)
      throw foundation::Exception("The display " + d.id + " has no visible frame");
    const double left = d.visiblePosition->x(), top = d.visiblePosition->y();
    // Every edge counts as inside: on a shared edge the first display wins.
    if (p.x() >= left && p.y() >= top && p.x() <= left + d.visibleSize->width() &&
        p.y() <= top + d.visibleSize->height())
      co_return topCenterOn(d);
  }
  // Reached when the pointer lies outside every visible frame.
  co_return topCenterOn(displays.front());
}

QCoro::Task<QPoint> OverlayPositioner::computeTopCenterPosition() const {
  try {
    auto placed = underPointer();
    co_return co_await std::move(placed);
  } catch (...) {
    const auto e = std::current_exception();
    kLog.error("Error computing overlay position: " + foundation::errorText(e), e,
               foundation::stackTraceOf(e));
  }
  // Failures here pass on to the caller: a failing primary query, or a primary display without a
  // visible frame.
  auto primary = screens_->getPrimaryDisplay();
  const platform::Display display = co_await std::move(primary);
  co_return topCenterOn(display);
}

}  // namespace corvane
