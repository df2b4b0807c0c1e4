/*
 * Renders the settings screens, the shortcut editor, the ignored-apps page, the about dialog and
 * the sign-in views to image files in both the dark and the light theme. It also checks a few
 * pixel and layout properties of the history drop-downs and of the private-session dialog. Each
 * test builds widgets over the fixture's settings and auth holders, and calls changeStored first
 * when a screen needs data on the record. It then calls shoot, which applies a theme, builds a
 * fresh widget, settles queued events and advances the fake clock so clock-driven motion ends
 * before the capture. Tests that switch themes themselves put the dark theme back at the end,
 * because that is the theme the fixture starts from.
 */
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include "corvane/core/settings/incognito_mode_toggle_button.h"

#include "corvane/core/widgets/settings_items.h"
#include "corvane/features/auth/presentation/pages/account_view.h"
#include "corvane/features/auth/presentation/pages/login_view.h"
#include "corvane/features/settings/presentation/pages/ignored_apps_page.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"
#include "corvane/features/settings/presentation/widgets/about_app_dialog.h"
#include "corvane/features/settings/presentation/widgets/keyboard_shortcuts_section.h"
#include "tests/corvane/features/settings/presentation/settings_view_fixture.h"
#include "tests/support/screenshot.h"

using namespace corvane;

namespace {

// Default capture size in pixels for shoot and for the drop-down render. Short widgets pass their
// own size instead, such as 640x150 for the shortcut section.
const QSize kWindow(640, 720);

// Each screen in both themes: "<name>-dark.png" and "<name>-light.png".
class SettingsScreenshots : public test_fakes::SettingsViewFixture {
 protected:
  // build is called inside the loop, so each theme gets a newly built widget, and the unique_ptr
  // deletes it before the next pass. build must therefore return a new widget that shoot can own.
  // After the loop the dark theme is applied again, so the next shot and TearDown start from the
  // fixture's theme.
  void shoot(const QString& name, const std::function<QWidget*()>& build, QSize size = kWindow) {
    for (Brightness b : {Brightness::dark, Brightness::light}) {
      applyTheme(AppTheme::of(b));
      std::unique_ptr<QWidget> w(build());
      // The styled background and auto-fill make the widget paint its theme fill, so the capture
      // has the theme's background even though the widget has no parent window.
      w->setAttribute(Qt::WA_StyledBackground);
      w->setAutoFillBackground(true);
      w->resize(size);
      settle();
      // One second on the fake clock lets clock-driven animations, such as a section expanding,
      // reach their end state before the capture.
      advance(std::chrono::seconds(1));
      const QString file = test_support::saveScreenshot(
          w.get(), size, name + (b == Brightness::dark ? "-dark" : "-light"));
      // The path is printed on failure so that the expected file can be located.
      EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    applyTheme(AppTheme::dark());
  }
  // Only usage and privacy start expanded, so the view is opened at the given section and each
  // name in expand is opened as well. The caller, or shoot, takes ownership of the returned
  // pointer.
  SettingsView* settings(const char* section, std::vector<const char*> expand = {}) {
    auto* view = new SettingsView(section, nullptr, settingsCubit, clock);
    for (const char* name : expand) view->sectionView(name)->setExpanded(true);
    return view;
  }
};

TEST_F(SettingsScreenshots, EverySettingsSection) {
  // One ignored app, auto sync on and a 15-minute interval make the ignored-apps badge, the
  // interval row and its value appear in the captures.
  changeStored({.excludedApps = std::vector<SourceApp>{SourceApp{"org.a.mail", "Mail", {}}},
                .autoSync = true,
                .syncIntervalMinutes = 15});
  shoot("settings-usage-privacy", [&] { return settings("usage"); });
  shoot("settings-history", [&] { return settings("history", {"history"}); });
  shoot("settings-appearance", [&] { return settings("appearance", {"appearance"}); });
  shoot("settings-sync", [&] { return settings("sync", {"sync"}); });
  shoot("settings-about", [&] { return settings("about", {"about"}); });
}

// The history section's drop-downs are the theme's boxes, in both themes: the input's fill,
// readable text, and the expand glyph where the platform's arrow would be.
TEST_F(SettingsScreenshots, TheHistoryDropDownsFollowTheTheme) {
  // The checks run on the same render that is written to disk, so a failure can be compared
  // against the saved image for that theme.
  for (Brightness b : {Brightness::dark, Brightness::light}) {
    SCOPED_TRACE(b == Brightness::dark ? "dark" : "light");
    applyTheme(AppTheme::of(b));
    const ThemeData& theme = currentTheme();
    std::unique_ptr<SettingsView> view(settings("history"));
    view->setAttribute(Qt::WA_StyledBackground);
    view->setAutoFillBackground(true);
    settle();
    advance(std::chrono::seconds(1));
    const QImage screen = test_support::renderWidget(view.get(), kWindow);
    ASSERT_FALSE(test_support::writeScreenshot(screen, b == Brightness::dark
                                                           ? "history-dropdowns-dark"
                                                           : "history-dropdowns-light")
                     .isEmpty());
    int boxes = 0;
    for (QComboBox* box : view->sectionView("history")->findChildren<QComboBox*>()) {
      ++boxes;
      // The box's rectangle in view coordinates, because the image was rendered from the view's
      // origin.
      const QRect area(box->mapTo(view.get(), QPoint()), box->size());
      // Inside the border, left of the text.
      EXPECT_EQ(screen.pixelColor(area.left() + 6, area.center().y()), theme.input.fill);
      // The text area starts 14 px in from the left, leaves 4 px at the top and bottom, and stops
      // 48 px short of the right edge, which keeps the arrow out of it. For a 200x32 box at x this
      // spans x+14 to x+166 and y+4 to y+28.
      const QRect text(area.left() + 14, area.top() + 4, area.width() - 48, area.height() - 8);
      // The strongest contrast found in the text area against the input fill must reach 7.0, so
      // the text is drawn in a colour that stands well apart from the fill.
      EXPECT_GE(test_support::strongestContrast(screen, text, theme.input.fill), 7.0);
      // The arrow region is a 24 px strip ending 6 px inside the right edge. The lower bar of 3.0
      // only asks that some glyph stands out there.
      const QRect arrow(area.right() - 30, area.top() + 4, 24, area.height() - 8);
      EXPECT_GE(test_support::strongestContrast(screen, arrow, theme.input.fill), 3.0)
          << "the expand glyph is drawn";
    }
    // The history section must hold exactly two drop-downs, so a missing or extra box fails here
    // even if every box checked above passed.
    EXPECT_EQ(boxes, 2);
  }
  applyTheme(AppTheme::dark());
}

// The private-session dialog leaves its title room: uncut inside it, and in a window manager's
// title bar beside the manager's icon and buttons.
TEST_F(SettingsScreenshots, ThePrivateSessionDialogTitleIsWhole) {
  for (Brightness b : {Brightness::dark, Brightness::light}) {
    SCOPED_TRACE(b == Brightness::dark ? "dark" : "light");
    applyTheme(AppTheme::of(b));
    // The toggle button needs a shown parent window before its click can open the dialog. The
    // window is a local, so it and the button go away at the end of each pass.
    QWidget window;
    window.resize(800, 500);
    auto* button = new IncognitoModeToggleButton(settingsCubit, &window);
    window.show();
    button->click();
    settle();
    QDialog* dialog = button->dialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog is captured at its size hint grown to at least its minimum size.
    const QString file = test_support::saveScreenshot(
        dialog, dialog->sizeHint().expandedTo(dialog->minimumSize()),
        b == Brightness::dark ? "private-session-dialog-dark" : "private-session-dialog-light");
    EXPECT_TRUE(QFile::exists(file));
    QLabel* title = nullptr;
    // The title label is found by its text. If several labels carry that text, the last one found
    // is used.
    for (QLabel* l : dialog->findChildren<QLabel*>())
      if (l->text() == "Start private session") title = l;
    ASSERT_NE(title, nullptr);
    // The width in pixels that the title text needs in the label's own font.
    const int titleWidth = title->fontMetrics().horizontalAdvance(title->text());
    EXPECT_GE(title->width(), titleWidth) << "not cut inside";
    // A title bar's icon and three buttons take about 100 px; its font is not larger than ours.
    EXPECT_GE(dialog->width(), titleWidth + 120) << "room in a window manager's title bar";
    // Rejecting closes this dialog, so the next theme's click opens a new one.
    dialog->reject();
    settle();
  }
  applyTheme(AppTheme::dark());
}

TEST_F(SettingsScreenshots, TheShortcutEditorRecording) {
  shoot(
      "shortcut-editor-recording",
      [&] {
        // The section is built from a copy of the holder's current value. Recording is started on
        // the window-toggle row before the capture, so the image shows the recording prompt.
        auto* section = new KeyboardShortcutsSection(current(), clock);
        section->row(ShortcutAction::toggleWindow)->startRecording();
        return section;
      },
      QSize(640, 150));
}

TEST_F(SettingsScreenshots, IgnoredAppsListAndEmpty) {
  // Three apps, one of them with a long name, so the list shows a cut name next to short rows.
  changeStored({.excludedApps = std::vector<SourceApp>{
                    SourceApp{"org.a.mail", "Mail", {}},
                    SourceApp{"org.b.term", "Terminal with a rather long name that gets cut", {}},
                    SourceApp{"org.c.pass", "Password Safe", {}}}});
  shoot("ignored-apps-list", [&] { return new IgnoredAppsPage(settingsCubit); });
  // An empty list then lets the same page be shot in its empty state. changeStored settles, so the
  // new record reaches the holder before the page is built.
  changeStored({.excludedApps = std::vector<SourceApp>{}});
  shoot("ignored-apps-empty", [&] { return new IgnoredAppsPage(settingsCubit); });
}

// The dialog is built with the fixture's URL opener and clock, and captured at its own 440x560
// size rather than the window size.
TEST_F(SettingsScreenshots, AboutDialog) {
  shoot(
      "about-dialog",
      [&] { return new AboutAppDialog(nullptr, buildPackageInfo(), opener, clock); },
      QSize(440, 560));
}

TEST_F(SettingsScreenshots, LoginAndAccount) {
  shoot("login", [&] { return new LoginView(nullptr, authCubit, clock); });
  User u;
  u.id = "u-1";
  u.email = "ada@example.com";
  // The account view is shot only after the user is set on the fake repository and events are
  // settled, so it is built after the user change has been processed.
  auth->setUser(u);
  settle();
  shoot("account", [&] { return new AccountView(authCubit, clock); });
}

}  // namespace
