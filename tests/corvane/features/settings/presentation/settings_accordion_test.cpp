#include <gtest/gtest.h>
#include <QTest>
#include <QWidget>
#include <cmath>

#include "corvane/core/widgets/settings_items.h"
#include "tests/fakes/fake_clock.h"

using namespace corvane;
using std::chrono::milliseconds;

namespace {

QWidget* rowOf(int height) {
  auto* row = new QWidget();
  row->setFixedHeight(height);
  return row;
}

// Two 40 px rows under the 12 px gap and 12 px apart: 104 px that fold.
constexpr int kRows = 12 + 40 + 12 + 40;

TEST(SettingsSectionGroupAccordionTest, OpensAndClosesOnTheClockWithTheChevronTurning) {
  auto clock = std::make_shared<foundation::FakeClock>();
  SettingsSectionGroupAccordion accordion(u'\ue8b8', QStringLiteral("Section"),
                                          {rowOf(40), rowOf(40)}, false, clock);
  accordion.resize(300, 200);
  const int collapsed = accordion.sizeHint().height();
  auto shown = [&] { return accordion.sizeHint().height() - collapsed; };
  EXPECT_FALSE(accordion.body()->isVisibleTo(&accordion));
  EXPECT_EQ(accordion.chevronAngle(), 0);

  QTest::mouseClick(accordion.headerRow(), Qt::LeftButton);
  EXPECT_TRUE(accordion.isExpanded()) << "the state flips at the tap";
  EXPECT_EQ(shown(), 0) << "the rows grow from nothing";
  EXPECT_EQ(accordion.chevronAngle(), 0);
  // Values move on the animation's ticks: five of them is 80 of the 150 ms.
  clock->advance(5 * ClockAnimation::kTick);
  EXPECT_EQ(shown(), std::lround(kRows * 80.0 / 150));
  EXPECT_DOUBLE_EQ(accordion.chevronAngle(), 180 * 80.0 / 150);
  clock->advance(milliseconds(80));
  EXPECT_EQ(shown(), kRows);
  EXPECT_EQ(accordion.chevronAngle(), 180);
  EXPECT_EQ(accordion.body()->maximumHeight(), QWIDGETSIZE_MAX) << "free to follow its rows";

  accordion.toggle();
  EXPECT_FALSE(accordion.isExpanded());
  EXPECT_EQ(shown(), kRows);
  EXPECT_EQ(accordion.chevronAngle(), 180);
  // Closing is quicker (100 ms) than the chevron's turn (150 ms): at 48 ms
  // the rows are about half gone, the chevron less than a third back.
  clock->advance(3 * ClockAnimation::kTick);
  EXPECT_EQ(shown(), std::lround(kRows * (1 - 48.0 / 100)));
  EXPECT_DOUBLE_EQ(accordion.chevronAngle(), 180 * (1 - 48.0 / 150));
  // The first tick at or past 100 ms (112 ms) ends it.
  clock->advance(milliseconds(70));
  EXPECT_EQ(shown(), 0);
  EXPECT_FALSE(accordion.body()->isVisibleTo(&accordion));
  EXPECT_GT(accordion.chevronAngle(), 0) << "still turning";
  clock->advance(milliseconds(60));
  EXPECT_EQ(accordion.chevronAngle(), 0);
  EXPECT_EQ(clock->pendingTimers(), 0);
}

}  // namespace
