/*
 * Tests theme selection and application: turning the settings text into a mode, reading desktop
 * preferences, the fixed dark and light tables, style sheets and text styles, and ThemeController.
 * ThemeControllerTest gives the controller a fake desktop appearance and a fake clock, so tests
 * change the preference and advance the cross-fade by hand. Applying a theme changes the global
 * QApplication palette, so the controller tests put the dark theme back at their end for the tests
 * that follow.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>

#include "corvane/core/theme/color_ext.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/transition_overlay.h"
#include "foundation/async/event_loop.h"
#include "platform/appearance/desktop_appearance.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_system_appearance.h"

namespace corvane {
namespace {

using platform::ColorSchemePreference;
using namespace std::chrono_literals;

TEST(ThemeMode, TheSettingsTextPicksTheModeIgnoringCaseAndDarkOtherwise) {
  // Case is ignored; unknown, empty and missing text all give dark.
  const std::vector<std::pair<std::optional<std::string>, ThemeMode>> cases = {
      {"light", ThemeMode::light},    {"Light", ThemeMode::light}, {"DARK", ThemeMode::dark},
      {"system", ThemeMode::system},  {"blue", ThemeMode::dark},   {"", ThemeMode::dark},
      {std::nullopt, ThemeMode::dark}};
  for (const auto& [text, mode] : cases) {
    SCOPED_TRACE(text.value_or("<none>"));
    EXPECT_EQ(themeModeFromText(text), mode);
  }
  EXPECT_EQ(resolveBrightness(ThemeMode::system, ColorSchemePreference::light), Brightness::light);
  EXPECT_EQ(resolveBrightness(ThemeMode::system, ColorSchemePreference::dark), Brightness::dark);
  // With no stated preference, system resolves to dark.
  EXPECT_EQ(resolveBrightness(ThemeMode::system, ColorSchemePreference::noPreference),
            Brightness::dark);
  EXPECT_EQ(resolveBrightness(ThemeMode::light, ColorSchemePreference::dark), Brightness::light);
  EXPECT_EQ(feedbackBrightness(ThemeMode::system), Brightness::light);
  EXPECT_EQ(feedbackBrightness(ThemeMode::dark), Brightness::dark);
}

TEST(DesktopAppearance, ReadsThePortalValueAndGtkSettings) {
  using platform::DesktopAppearance;
  // Portal values 0, 1 and 2 map to none, dark and light; any other value, such as 7, gives none.
  EXPECT_EQ(DesktopAppearance::fromPortalValue(0), ColorSchemePreference::noPreference);
  EXPECT_EQ(DesktopAppearance::fromPortalValue(1), ColorSchemePreference::dark);
  EXPECT_EQ(DesktopAppearance::fromPortalValue(2), ColorSchemePreference::light);
  EXPECT_EQ(DesktopAppearance::fromPortalValue(7), ColorSchemePreference::noPreference);
  EXPECT_EQ(DesktopAppearance::fromGtkSettings("[Settings]\ngtk-application-prefer-dark-theme=1\n"),
            ColorSchemePreference::dark);
  // The GTK key takes 1 or false, with spaces allowed around the equals sign; without the key
  // there is no preference.
  EXPECT_EQ(
      DesktopAppearance::fromGtkSettings("[Settings]\ngtk-application-prefer-dark-theme = false"),
      ColorSchemePreference::light);
  EXPECT_EQ(DesktopAppearance::fromGtkSettings("[Settings]\ngtk-theme-name=Adwaita\n"),
            ColorSchemePreference::noPreference);
}

TEST(AppTheme, ThePaletteAndStyleSheetComeFromTheTable) {
  const ThemeData& dark = AppTheme::dark();
  const ThemeData& light = AppTheme::light();
  EXPECT_EQ(dark.colors.primary, QColor("#615FFF"));
  EXPECT_EQ(light.colors.onSurface, QColor(0, 0, 0, 221));
  EXPECT_EQ(dark.colors.divider, QColor(0x2A, 0x2B, 0x30, 153));
  EXPECT_EQ(dark.palette().color(QPalette::Window), QColor("#050509"));
  EXPECT_EQ(light.palette().color(QPalette::Window), QColor("#FAFAFA"));
  EXPECT_EQ(dark.text.bodyMedium.color, QColor("#B4B5C4"));
  EXPECT_EQ(light.text.bodySmall.color, QColor(0, 0, 0, 115));
  EXPECT_FALSE(dark.text.headlineMedium.color.has_value());  // white on surface
  // Menus: tertiary lightened in HSL by 10 and 5 points.
  EXPECT_NEAR(dark.popupMenu.background.lightnessF() - dark.colors.tertiary.lightnessF(), 0.10,
              0.005);
  EXPECT_NEAR(dark.dropdownMenu.background.lightnessF() - dark.colors.tertiary.lightnessF(), 0.05,
              0.005);
  // Lightness is clamped, so lightening white by 10 points leaves it white.
  EXPECT_EQ(lighten(QColor("#FFFFFF"), 10), QColor("#FFFFFF"));  // clamped
  EXPECT_EQ(dark.primarySwatch.value(500), QColor("#615FFF"));
  EXPECT_EQ(dark.primarySwatch.size(), 8);
  const QString sheet = dark.styleSheet();
  // Colours are written as rgba with alpha 0 to 255; #615FFF gives 97, 95, 255.
  EXPECT_TRUE(sheet.contains("QLineEdit:focus { border: 1px solid rgba(97, 95, 255, 255); }"));
  EXPECT_TRUE(sheet.contains("[textRole=\"bodySmall\"] { color: rgba(156, 163, 175, 255); }"));
}

TEST(AppTextStyle, TheTwoTypeFacesAreInstalledAndStylesKeepTheirMetrics) {
  const QFont display = AppTextStyle::headlineLarge().font();
  EXPECT_EQ(QFontInfo(display).family(), "Manrope");
  EXPECT_EQ(display.pixelSize(), 28);
  EXPECT_EQ(display.weight(), QFont::Bold);
  const QFont small = AppTextStyle::functionalSmall().font();
  EXPECT_EQ(QFontInfo(small).family(), "Inter");
  EXPECT_NEAR(small.letterSpacing(), 1.2, 1.0 / 64);         // Qt keeps 1/64 px steps
  EXPECT_EQ(AppTextStyle::bodyMedium().lineHeightPx(), 20);  // 14 x 1.4 rounded up
  // A type face that is not installed falls back with the same metrics.
  TextStyle missing{"No Such Face", 12, 600, 1.4, 0.5, std::nullopt};
  EXPECT_EQ(missing.font().family(), QApplication::font().family());
  EXPECT_EQ(missing.font().weight(), QFont::DemiBold);
}

class ThemeControllerTest : public ::testing::Test {
 protected:
  std::shared_ptr<platform::FakeSystemAppearance> desktop =
      std::make_shared<platform::FakeSystemAppearance>();
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  // Built after its fakes, since members initialise in declaration order.
  ThemeController controller{desktop, clock};
};

TEST_F(ThemeControllerTest, DarkUntilSettingsArriveAndTheSameTextChangesNothing) {
  controller.setThemeText(std::nullopt);
  EXPECT_EQ(controller.brightness(), Brightness::dark);
  // The first setThemeText applies dark once; repeats that resolve to the same theme leave the
  // count at 1.
  EXPECT_EQ(controller.applications(), 1);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#050509"));
  controller.setThemeText(std::nullopt);
  controller.setThemeText("dark");  // another text, the same theme
  EXPECT_EQ(controller.applications(), 1);
  controller.setThemeText("Light");
  EXPECT_EQ(controller.applications(), 2);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#FAFAFA"));
  EXPECT_EQ(&currentTheme(), &AppTheme::light());
  // Restores the global dark palette for later tests.
  applyTheme(AppTheme::dark());
}

TEST_F(ThemeControllerTest, SystemFollowsTheDesktopWhereItStatesAPreference) {
  controller.setThemeText("system");
  EXPECT_EQ(controller.brightness(), Brightness::dark);  // no preference stated
  desktop->set(ColorSchemePreference::light);
  // The controller follows the desktop's change without another setThemeText.
  EXPECT_EQ(controller.brightness(), Brightness::light);
  controller.setThemeText("dark");
  desktop->set(ColorSchemePreference::light);
  EXPECT_EQ(controller.brightness(), Brightness::dark);  // only "system" follows
  applyTheme(AppTheme::dark());
}

TEST_F(ThemeControllerTest, AChangeCrossFadesEveryShownWindowOver200Milliseconds) {
  controller.setThemeText("dark");
  QWidget window;
  window.resize(200, 100);
  window.show();
  // Changing theme while the window is shown adds one TransitionOverlay child.
  controller.setThemeText("light");
  auto overlays = [&] { return window.findChildren<TransitionOverlay*>().size(); };
  ASSERT_EQ(overlays(), 1u);
  auto* overlay = window.findChild<TransitionOverlay*>();
  // 112 ms of 200 would be 0.56 if linear; the bounds allow an eased curve.
  clock->advance(112ms);
  EXPECT_GT(overlay->progress(), 0.4);
  EXPECT_LT(overlay->progress(), 0.75);
  // 112 + 96 = 208 ms passes the end; the finished overlay is deleted through posted
  // DeferredDelete events, which are sent before counting.
  clock->advance(96ms);
  foundation::flushEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(overlays(), 0u);
  applyTheme(AppTheme::dark());
}

}  // namespace
}  // namespace corvane
