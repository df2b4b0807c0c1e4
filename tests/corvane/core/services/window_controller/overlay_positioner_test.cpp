/*
 * Tests where the overlay window's top-left corner goes: centred horizontally on the display under
 * the pointer, and placed down from that display's top by 12% of its height, bounded between 24
 * and 96 points. The expected x values fit an 800-point-wide window. When several frames hold the
 * pointer, the first one reported wins, and when none does, the first display is used. A display
 * without a frame makes the positioner log the error and fall back to the primary display.
 */
#include <gtest/gtest.h>

#include "corvane/core/services/window_controller/overlay_positioner.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_screen_retriever.h"

using corvane::OverlayPositioner;
using foundation::runUntilDone;
using platform::Display;

namespace {

Display display(std::string id, double left, double top, double width, double height,
                double scale = 1.0) {
  // Display takes an optional origin and an optional size; this helper always supplies both, with
  // scale 1 unless one is given.
  return Display{std::move(id), QPointF(left, top), QSizeF(width, height), scale};
}

// One table row holds the displays in reported order, the pointer and the expected top-left
// corner.
struct PlacementCase {
  const char* name;
  std::vector<Display> displays;
  QPointF pointer;
  QPoint expected;
};

}  // namespace

TEST(OverlayPositioner, PlacesTheWindowOnTheDisplayUnderThePointer) {
  const Display laptop = display("laptop", 0, 25, 1440, 875);
  const Display right = display("right", 1440, 0, 1920, 1080);
  const Display above = display("above", 0, -1080, 1920, 1080);
  const Display retina = display("retina", 1440, 0, 1512, 944, 2.0);
  // For example, the right display gives x = 1440 + (1920 - 800) / 2 = 2000, and y = 0 + 96
  // because 0.12 x 1080 = 129.6 is capped.
  const PlacementCase cases[] = {
      // 0.12 x 875 = 105 is above the bound: y = 25 + 96.
      {"one display", {laptop}, {700, 400}, {320, 121}},
      {"pointer on the left edge", {laptop}, {0, 400}, {320, 121}},
      {"pointer on the bottom-right corner", {laptop}, {1440, 900}, {320, 121}},
      {"second of two side by side", {laptop, right}, {2000, 500}, {1440 + 560, 96}},
      // x = 1440 lies on both frames' shared edge: the first reported wins.
      {"shared edge goes to the first", {laptop, right}, {1440, 500}, {320, 121}},
      {"shared edge, other order", {right, laptop}, {1440, 500}, {1440 + 560, 96}},
      {"one above the other", {laptop, above}, {100, -500}, {560, -1080 + 96}},
      {"outside every frame: the first", {laptop, right}, {100, 5}, {320, 121}},
      // Logical points: the scale does not enter; 0.12 x 944 = 113.28 caps at 96.
      {"different scale", {laptop, retina}, {2000, 100}, {1440 + 356, 96}},
      // 0.12 x 150 = 18 is below the bound.
      {"short display", {display("short", 0, 0, 1024, 150)}, {10, 10}, {112, 24}},
      {"mid-height display", {display("mid", 0, 0, 1280, 700)}, {10, 10}, {240, 84}},
      // (801 - 800) / 2 = 0.5 and 0.5 + 0.12 x 500 = 60.5 both round up.
      {"halves round away from zero", {display("odd", 0, 0.5, 801, 500)}, {1, 1}, {1, 61}},
      // -1.5 goes to -2 (qRound would give -1).
      {"negative halves too", {display("neg", -1.5, -30, 800, 500)}, {-1, 0}, {-2, 30}},
  };
  // Each row gets a fresh fake and a fresh positioner, so rows do not affect one another.
  for (const PlacementCase& c : cases) {
    auto screens = std::make_shared<platform::FakeScreenRetriever>();
    screens->displays = c.displays;
    screens->cursor = c.pointer;
    // The pointer only chooses the display: the three single-laptop rows put the pointer in
    // different places and get the same corner.
    const QPoint at = runUntilDone(OverlayPositioner(screens).computeTopCenterPosition());
    EXPECT_EQ(at, c.expected) << c.name << ": got " << at.x() << "," << at.y();
  }
}

TEST(OverlayPositioner, FallsBackToThePrimaryDisplayAndLogsWhy) {
  foundation::CapturingLogSink log;
  auto screens = std::make_shared<platform::FakeScreenRetriever>();
  // A display with no origin makes the computation fail; the error and stack trace are logged, and
  // then the primary display is used.
  screens->displays = {Display{"broken", std::nullopt, QSizeF(100, 100)}};
  screens->primary = display("primary", 0, 0, 1280, 700);
  // The primary display, 1280 by 700, gives x = (1280 - 800) / 2 = 240 and y = 0.12 x 700 = 84.
  EXPECT_EQ(runUntilDone(OverlayPositioner(screens).computeTopCenterPosition()), QPoint(240, 84));
  const auto lines = log.matching("Error computing overlay position: ", "OverlayPositioner");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].error && lines[0].stackTrace);

  // With no displays reported at all, the primary display is used the same way.
  screens->displays.clear();
  EXPECT_EQ(runUntilDone(OverlayPositioner(screens).computeTopCenterPosition()), QPoint(240, 84))
      << "no display at all";

  // A primary display without a frame is the caller's failure.
  screens->primary = Display{"none", std::nullopt, std::nullopt};
  EXPECT_THROW(runUntilDone(OverlayPositioner(screens).computeTopCenterPosition()), std::exception);
}
