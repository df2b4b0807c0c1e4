/*
 * Widget tests over the settings fixture for the ignored-apps page, the incognito toggle button
 * and the about dialog. Helpers find a button by its text, find a copyable widget, and make a
 * package-info loader that answers one second later on the fake clock. The tests check the page's
 * tiles and empty text, the page and button with no settings loaded, the private-session dialog's
 * stored mode, duration and end time, and the about dialog's loading, version line, copy button
 * and link handling limited to http(s) addresses.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "corvane/core/settings/incognito_mode_toggle_button.h"
#include "corvane/core/widgets/copyable_content.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/features/settings/presentation/pages/ignored_apps_page.h"
#include "corvane/features/settings/presentation/widgets/about_app_dialog.h"
#include "tests/corvane/features/settings/presentation/settings_view_fixture.h"
#include "tests/fakes/fake_clock.h"

using namespace corvane;

namespace {

using IgnoredAppsTest = test_fakes::SettingsViewFixture;

SourceApp app(const std::string& id, const std::string& name) { return SourceApp{id, name, {}}; }

// Returns the first descendant push button with exactly this text, searched in child order, or
// null.
QPushButton* buttonNamed(QWidget* root, const QString& text) {
  for (auto* b : root->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST_F(IgnoredAppsTest, TheListShowsEachIgnoredAppAndResumingTheLastLeavesTheEmptyText) {
  changeStored({.excludedApps = std::vector<SourceApp>{app("org.a.mail", "Mail"),
                                                       app("org.b.term", "Terminal")}});
  IgnoredAppsPage page(settingsCubit);
  ASSERT_NE(page.tile("org.a.mail"), nullptr);
  ASSERT_NE(page.tile("org.b.term"), nullptr);
  EXPECT_FALSE(showsText(&page, "No apps are currently ignored."));

  // Resuming removes the tile and the stored entry, and includeAppResult records the app that was
  // resumed.
  page.tile("org.a.mail")->resumeButton()->click();
  settle();
  EXPECT_EQ(page.tile("org.a.mail"), nullptr);
  ASSERT_EQ(stored().excludedApps.size(), 1u);
  EXPECT_EQ(stored().excludedApps[0].bundleId, "org.b.term");
  ASSERT_TRUE(settingsCubit->state().includeAppResult.value());
  EXPECT_EQ(settingsCubit->state().includeAppResult.value()->bundleId, "org.a.mail");

  page.tile("org.b.term")->resumeButton()->click();
  settle();
  EXPECT_TRUE(stored().excludedApps.empty());
  EXPECT_TRUE(showsText(&page, "No apps are currently ignored."));
}

TEST_F(IgnoredAppsTest, WithoutSettingsThePageAndTheButtonShowNothingPaused) {
  // Fresh storage gives the new cubit nothing to hydrate, so it has no settings value.
  foundation::setHydratedStorage(std::make_shared<foundation::InMemoryHydratedStorage>());
  auto pending = std::make_shared<SettingsCubit>(auth, repository, clock);
  ASSERT_FALSE(pending->state().settings.value());
  IgnoredAppsPage page(pending);
  // With no settings, the page body holds no child widgets.
  EXPECT_TRUE(page.body()->findChildren<QWidget*>().empty());
  IncognitoModeToggleButton button(pending);
  EXPECT_EQ(button.text(), "Pause tracking");
  pending->close();
}

TEST_F(IgnoredAppsTest, ThePrivateSessionDialogStartsTheChosenSessionAndTheButtonEndsIt) {
  IncognitoModeToggleButton button(settingsCubit);
  EXPECT_FALSE(button.showsPaused());

  // The first click opens the dialog, and Cancel leaves tracking on.
  button.click();
  ASSERT_NE(button.dialog(), nullptr);
  buttonNamed(button.dialog(), "Cancel")->click();
  settle();
  EXPECT_FALSE(current().incognitoMode) << "Cancel leaves tracking on";

  struct Case {
    const char* row;
    std::optional<int> minutes;
  } cases[] = {{"15 minutes", 15}, {"1 hour", 60}, {"Until disabled", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    button.click();
    ASSERT_NE(button.dialog(), nullptr);
    // QPointer becomes null if the dialog is deleted on closing, so the check accepts a dialog
    // that is either deleted or hidden.
    QPointer<QDialog> dialog = button.dialog();
    buttonNamed(dialog, c.row)->click();
    settle();
    EXPECT_FALSE(dialog && dialog->isVisible()) << "the dialog closes first";
    EXPECT_TRUE(stored().incognitoMode);
    EXPECT_EQ(stored().incognitoSessionDurationMinutes, c.minutes);
    EXPECT_EQ(stored().incognitoSessionEndTime.has_value(), c.minutes.has_value());
    if (c.minutes) {
      EXPECT_EQ(stored().incognitoSessionEndTime->microsecondsSinceEpoch() -
                    clock->now().microsecondsSinceEpoch(),
                std::int64_t(*c.minutes) * 60'000'000);
    }
    EXPECT_TRUE(button.showsPaused());
    EXPECT_EQ(button.text(), "Resume tracking");

    // Clicking while paused ends the session at once, before its end time.
    button.click();  // ends the session at once, before its end time
    settle();
    EXPECT_FALSE(stored().incognitoMode);
    EXPECT_EQ(button.text(), "Pause tracking");
  }
}

using AboutDialogTest = test_fakes::SettingsViewFixture;

CopyableContent* copyableIn(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>())
    if (auto* c = dynamic_cast<CopyableContent*>(w)) return c;
  return nullptr;
}

// A loader that answers a second later on the fake clock.
PackageInfoLoader heldLoader(std::shared_ptr<foundation::FakeClock> clock,
                             std::optional<PackageInfo> answer) {
  // The coroutine waits one second of fake time, so the dialog stays loading until the test
  // advances the clock.
  return [clock, answer]() -> QCoro::Task<std::optional<PackageInfo>> {
    auto later = clock->delay(std::chrono::seconds(1));
    co_await std::move(later);
    co_return answer;
  };
}

TEST_F(AboutDialogTest, ShowsTheProgressThenTheCopyableVersionLineAndTheCopyright) {
  AboutAppDialog dialog(nullptr, heldLoader(clock, PackageInfo{"1.2.3", "45"}), opener, clock,
                        "https://tarvolt.example");
  // Settling alone does not finish loading, because the loader is still waiting on the clock.
  settle();
  EXPECT_TRUE(dialog.isLoading());
  EXPECT_NE(dialog.findChild<QProgressBar*>(), nullptr);
  advance(std::chrono::seconds(1));
  EXPECT_FALSE(dialog.isLoading());
  EXPECT_EQ(dialog.buildInfo(), "Version 1.2.3 (Build 45)");
  EXPECT_TRUE(showsText(&dialog, "Version 1.2.3 (Build 45)"));
  EXPECT_TRUE(showsText(&dialog, "About Tarvolt"));
  EXPECT_TRUE(showsText(&dialog, "Tarvolt - Your clipboard, finally under control."));
  const int year = clock->now().toLocal().year();
  EXPECT_TRUE(
      showsText(&dialog, QString::fromUtf8("\u00A9 %1 Tarvolt. All rights reserved.").arg(year)));

  CopyableContent* copy = copyableIn(&dialog);
  ASSERT_NE(copy, nullptr);
  copy->copyButton()->click();
  settle();
  // The copy button puts the version line on the system clipboard.
  EXPECT_EQ(QApplication::clipboard()->text(), "Version 1.2.3 (Build 45)");
}

TEST_F(AboutDialogTest, WithoutApplicationInformationThereIsNoVersionLine) {
  AboutAppDialog dialog(nullptr, heldLoader(clock, std::nullopt), opener, clock,
                        "https://tarvolt.example");
  advance(std::chrono::seconds(1));
  EXPECT_FALSE(dialog.isLoading());
  EXPECT_EQ(copyableIn(&dialog), nullptr);
  // The progress bar still exists but is hidden once loading ends without information.
  EXPECT_FALSE(dialog.findChild<QProgressBar*>()->isVisibleTo(&dialog));
}

TEST_F(AboutDialogTest, TheBuildsVersionIsShownByDefault) {
  AboutAppDialog dialog(nullptr, buildPackageInfo(), opener, clock, "https://tarvolt.example");
  settle();
  // Only the first 14 characters are checked: "Version 1.0.0 " with its trailing space.
  EXPECT_EQ(dialog.buildInfo().left(14), "Version 1.0.0 ");
}

TEST_F(AboutDialogTest, LinksOpenTheirOwnWebAddressesOnlyAndSayWhenTheyCannot) {
  QWidget window;
  window.resize(600, 500);
  AboutAppDialog dialog(&window, buildPackageInfo(), opener, clock, "https://tarvolt.example/");
  // With a trailing slash on the base address, the website opens without it and the privacy page
  // appends "/privacy".
  dialog.launchUrl(dialog.websiteUrl());
  dialog.launchUrl(dialog.privacyUrl());
  settle();
  ASSERT_EQ(opener->opened.size(), 2u);
  EXPECT_EQ(opener->opened[0], QUrl("https://tarvolt.example"));
  EXPECT_EQ(opener->opened[1], QUrl("https://tarvolt.example/privacy"));

  // When the opener reports failure, a snack bar names the address.
  opener->result = false;
  dialog.launchUrl(dialog.websiteUrl());
  settle();
  auto* bar = SnackBars::current(&dialog);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(showsText(bar, "Could not open link https://tarvolt.example"));

  // Not an http(s) address: never handed to the desktop.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "tarvolt://x"}) {
    AboutAppDialog other(&window, buildPackageInfo(), opener, clock, address);
    other.launchUrl(other.websiteUrl());
    settle();
    EXPECT_EQ(opener->opened.size(), 3u) << address;
    EXPECT_NE(SnackBars::current(&other), nullptr);
  }
}

}  // namespace
