/*
 * Tests the overlays drawn over a shown 800 by 500 window: toasts stacked at the top right that
 * leave after their time, a single snackbar at the bottom that a new one replaces, the copy button
 * of CopyableContent, and the layout of SnackbarContent. All timers run on a fake clock that the
 * tests advance by hand. settle flushes events and then deferred deletes, so views that have left
 * can be seen as gone through QPointer.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/copyable_content.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/core/widgets/snackbar_content.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/fake_clock.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(AppTheme::dark());
    window.resize(800, 500);
    window.show();
  }
  void settle() {
    foundation::flushEvents();
    // Views removed with deleteLater are destroyed only here, which turns their QPointers null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  QWidget window;
};

TEST_F(OverlayTest, AToastShowsForItsDisplayTimeThenGoes) {
  auto* inner = new QWidget(&window);
  // Shown from a nested widget, yet the toast is parented to the top-level window, as the next
  // checks show.
  QPointer<ToastView> first =
      ToastOverlay::show(inner, {"Saved", QString("All done"), ToastKind::success, 3s}, clock);
  QPointer<ToastView> second =
      ToastOverlay::show(inner, {"Failed", std::nullopt, ToastKind::error, 5s}, clock);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->parentWidget(), &window);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->findChild<QLabel*>("toastTitle")->text(), "Saved");
  EXPECT_EQ(first->findChild<QLabel*>("toastDescription")->text(), "All done");
  EXPECT_EQ(second->findChild<QLabel*>("toastDescription"), nullptr);
  EXPECT_EQ(second->kind(), ToastKind::error);
  // The newer one sits below the older, both inside the window's top right.
  EXPECT_GT(second->y(), first->geometry().bottom());
  // With a 16-pixel margin, the right edge is at 800 - 1 - 16 = 783.
  EXPECT_EQ(first->geometry().right(), window.width() - 1 - 16);

  // One millisecond short of 3 s both toasts remain; the next millisecond ends the first.
  clock->advance(2999ms);
  EXPECT_EQ(ToastOverlay::shown(&window).size(), 2u);
  clock->advance(1ms);
  settle();
  EXPECT_TRUE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(second->y(), 16);  // moved up into the freed place
  // The second toast has already run for 3 s, so 2 s more reach its 5 s.
  clock->advance(2s);
  settle();
  EXPECT_TRUE(second.isNull());
  // No timer is left on the clock after both toasts have gone.
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(OverlayTest, ANewSnackBarReplacesTheShownOneAndEachGoesAfterItsTime) {
  // Uses the default duration and is ended early by the replacement.
  QPointer<SnackBarView> first = SnackBars::show(&window, SnackBar::text("one"), clock);
  ASSERT_TRUE(first);
  EXPECT_NE(first->findChild<QToolButton*>("snackBarClose"), nullptr);  // dark theme: close icon
  QPointer<SnackBarView> second = SnackBars::show(&window, SnackBar::text("two", 1s), clock);
  settle();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(SnackBars::current(&window), second.data());
  // The bottom edge sits 16 pixels above the window's, at 500 - 1 - 16 = 483.
  EXPECT_EQ(second->geometry().bottom(), window.height() - 1 - 16);
  clock->advance(1s);
  settle();
  EXPECT_TRUE(second.isNull());
}

TEST_F(OverlayTest, CopyableContentCopiesTheValueAndConfirmsForTwoSeconds) {
  std::vector<QString> copied;
  auto* content = new CopyableContent(
      "Link", "https://example.org", true, new QLabel("https://example.org"), &window,
      [&](const QString& t) { copied.push_back(t); }, clock);
  content->show();
  ASSERT_NE(content->copyButton(), nullptr);
  QTest::mouseClick(content->copyButton(), Qt::LeftButton);
  EXPECT_EQ(copied, std::vector<QString>{"https://example.org"});
  SnackBarView* bar = SnackBars::current(&window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->findChild<QLabel*>()->text(), "Link copied to clipboard");
  // The confirmation stays until a full 2 s have passed.
  clock->advance(1999ms);
  EXPECT_NE(SnackBars::current(&window), nullptr);
  clock->advance(1ms);
  settle();
  EXPECT_EQ(SnackBars::current(&window), nullptr);

  // With copying disabled, no button is created at all.
  CopyableContent plain(
      "Link", "x", false, new QLabel("x"), nullptr, [&](const QString& t) { copied.push_back(t); },
      clock);
  EXPECT_EQ(plain.copyButton(), nullptr);
  EXPECT_EQ(plain.findChildren<QToolButton*>().size(), 0u);
}

TEST(SnackbarContent, TheTitleAndItsGapOnlyWhenThereIsATitle) {
  SnackbarContent withTitle(QString("Heading"), "Body");
  SnackbarContent without(std::nullopt, "Body");
  withTitle.adjustSize();
  without.adjustSize();
  EXPECT_NE(withTitle.findChild<QLabel*>("title"), nullptr);
  EXPECT_EQ(without.findChild<QLabel*>("title"), nullptr);
  EXPECT_EQ(without.findChild<QLabel*>("message")->text(), "Body");
  const int titleHeight = withTitle.findChild<QLabel*>("title")->sizeHint().height();
  // The title adds its own height plus an 8-pixel gap; without a title neither is there.
  EXPECT_EQ(withTitle.sizeHint().height(), without.sizeHint().height() + titleHeight + 8);
}

}  // namespace
}  // namespace corvane
