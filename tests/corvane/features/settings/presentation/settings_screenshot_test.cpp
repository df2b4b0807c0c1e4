#include <QFile>
#include <QToolButton>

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

const QSize kWindow(640, 720);

// Each screen in both themes: "<name>-dark.png" and "<name>-light.png".
class SettingsScreenshots : public test_fakes::SettingsViewFixture {
 protected:
  void shoot(const QString& name, const std::function<QWidget*()>& build, QSize size = kWindow) {
    for (Brightness b : {Brightness::dark, Brightness::light}) {
      applyTheme(AppTheme::of(b));
      std::unique_ptr<QWidget> w(build());
      w->setAttribute(Qt::WA_StyledBackground);
      w->setAutoFillBackground(true);
      w->resize(size);
      settle();
      advance(std::chrono::seconds(1));
      const QString file = test_support::saveScreenshot(
          w.get(), size, name + (b == Brightness::dark ? "-dark" : "-light"));
      EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    applyTheme(AppTheme::dark());
  }
  SettingsView* settings(const char* section, std::vector<const char*> expand = {}) {
    auto* view = new SettingsView(section, nullptr, settingsCubit, clock);
    for (const char* name : expand) view->sectionView(name)->setExpanded(true);
    return view;
  }
};

TEST_F(SettingsScreenshots, EverySettingsSection) {
  changeStored({.excludedApps = std::vector<SourceApp>{SourceApp{"org.a.mail", "Mail", {}}},
                .autoSync = true,
                .syncIntervalMinutes = 15});
  shoot("settings-usage-privacy", [&] { return settings("usage"); });
  shoot("settings-history", [&] { return settings("history", {"history"}); });
  shoot("settings-appearance", [&] { return settings("appearance", {"appearance"}); });
  shoot("settings-sync", [&] { return settings("sync", {"sync"}); });
  shoot("settings-about", [&] { return settings("about", {"about"}); });
}

TEST_F(SettingsScreenshots, TheShortcutEditorRecording) {
  shoot(
      "shortcut-editor-recording",
      [&] {
        auto* section = new KeyboardShortcutsSection(current(), clock);
        section->row(ShortcutAction::toggleWindow)->startRecording();
        return section;
      },
      QSize(640, 150));
}

TEST_F(SettingsScreenshots, IgnoredAppsListAndEmpty) {
  changeStored({.excludedApps = std::vector<SourceApp>{
                    SourceApp{"org.a.mail", "Mail", {}},
                    SourceApp{"org.b.term", "Terminal with a rather long name that gets cut", {}},
                    SourceApp{"org.c.pass", "Password Safe", {}}}});
  shoot("ignored-apps-list", [&] { return new IgnoredAppsPage(settingsCubit); });
  changeStored({.excludedApps = std::vector<SourceApp>{}});
  shoot("ignored-apps-empty", [&] { return new IgnoredAppsPage(settingsCubit); });
}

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
  auth->setUser(u);
  settle();
  shoot("account", [&] { return new AccountView(authCubit, clock); });
}

}  // namespace
