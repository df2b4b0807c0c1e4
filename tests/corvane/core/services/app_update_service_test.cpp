/*
 * Tests AppUpdateServiceImpl over FeedUpdateFramework. The framework reads a JSON feed holding
 * "version" and "download_page", compares the version with its own "1.0.0", and opens an
 * UpdateWindow with a message and, for a newer version, a download action that goes through a URL
 * opener. Check bundles a fake HTTP feed, a fake opener, the framework and the service. Feed
 * failures reach the caller as task errors and open no window. Further tests pin the window's
 * placement, screenshots in both themes and the version comparison.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "corvane/core/services/app_update/app_update_service_impl.h"
#include "corvane/core/theme/app_theme.h"
#include "corvane/core/theme/theme_controller.h"
#include "foundation/async/event_loop.h"
#include "platform/updater/feed_update_framework.h"
#include "tests/fakes/fake_http_server.h"
#include "tests/fakes/fake_url_opener.h"
#include "tests/support/screenshot.h"
#include "tests/support/task_outcome.h"

using namespace corvane;
using platform::FeedUpdateFramework;

namespace {

struct Check {
  test_support::FakeHttpServer feed;
  std::shared_ptr<platform::FakeUrlOpener> opener = std::make_shared<platform::FakeUrlOpener>();
  std::shared_ptr<FeedUpdateFramework> framework;
  AppUpdateServiceImpl service;

  // With no URL given, the framework points at the fake server's "/feed.json". The service is
  // declared after the framework and is therefore initialised after it, so it receives a built
  // framework.
  explicit Check(std::string feedUrl = "")
      : framework(std::make_shared<FeedUpdateFramework>(
            feedUrl.empty() ? feed.url("/feed.json").toString().toStdString() : feedUrl, "1.0.0",
            opener)),
        service(framework) {}
};

}  // namespace

// The first download attempt fails in the opener: the window stays visible and shows the failure.
// The second attempt succeeds, so the opener has been asked twice and the window closes.
TEST(AppUpdateService, ANewerVersionOffersItsDownloadPageInTheBrowser) {
  Check check;
  check.feed.setBody(
      R"({"version": "1.2.0", "download_page": "https://tarvolt.example/download"})");
  foundation::runUntilDone(check.service.checkFromMenu());
  ASSERT_TRUE(check.framework->window());
  EXPECT_EQ(check.framework->window()->message(),
            "Version 1.2.0 is available. You have version 1.0.0.");
  ASSERT_TRUE(check.framework->window()->offersDownload());
  EXPECT_TRUE(check.framework->window()->isVisible());
  {
    SCOPED_TRACE("the desktop cannot open the page: the window says so and stays");
    check.opener->result = false;
    check.framework->window()->download();
    foundation::flushEvents();
    ASSERT_TRUE(check.framework->window());
    EXPECT_EQ(check.framework->window()->failure(),
              "Could not open link https://tarvolt.example/download");
    EXPECT_TRUE(check.framework->window()->isVisible());
  }
  check.opener->result = true;
  check.framework->window()->download();
  foundation::flushEvents();
  ASSERT_EQ(check.opener->opened.size(), 2u);
  EXPECT_EQ(check.opener->opened[1], QUrl("https://tarvolt.example/download"));
  // After a successful open, the window may be gone or merely hidden; either counts as closed.
  EXPECT_TRUE(!check.framework->window() || !check.framework->window()->isVisible())
      << "opened: the window closes";
  EXPECT_EQ(check.feed.requests().at(0).target, "/feed.json");
}

TEST(AppUpdateService, TheSameOrAnOlderVersionIsUpToDate) {
  // "1.0" counts as equal to "1.0.0", as the isNewer checks at the end also show.
  for (const char* version : {"1.0.0", "0.9.9", "1.0"}) {
    Check check;
    check.feed.setBody(QByteArray(R"({"version": ")") + version +
                       R"(", "download_page": "https://tarvolt.example/download"})");
    foundation::runUntilDone(check.service.checkFromMenu());
    ASSERT_TRUE(check.framework->window()) << version;
    EXPECT_EQ(check.framework->window()->message(), "Tarvolt is up to date (version 1.0.0).");
    EXPECT_FALSE(check.framework->window()->offersDownload());
  }
}

// A newer version whose page is a file address gets no download action.
TEST(AppUpdateService, APageThatIsNoWebAddressIsNotOffered) {
  Check check;
  check.feed.setBody(R"({"version": "2.0.0", "download_page": "file:///usr/bin/evil"})");
  foundation::runUntilDone(check.service.checkFromMenu());
  EXPECT_FALSE(check.framework->window()->offersDownload());
}

// An HTTP 503 error names the status, a body that is not JSON "holds no version", and an address
// that cannot be reached only needs to give an error. No window opens in these cases.
TEST(AppUpdateService, AnUnreachableOrBrokenFeedFailsTheCaller) {
  {
    Check check;
    check.feed.setStatus(503);
    const auto error = test_support::errorOf(check.service.checkFromMenu());
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("The update feed could not be read (HTTP 503)"), std::string::npos);
    EXPECT_FALSE(check.framework->window());
  }
  {
    Check check;
    check.feed.setBody("not json");
    EXPECT_NE(test_support::errorOf(check.service.checkFromMenu())->find("holds no version"),
              std::string::npos);
  }
  {
    Check check("http://127.0.0.1:1/feed.json");
    EXPECT_TRUE(test_support::errorOf(check.service.checkFromMenu()).has_value());
  }
}

// An empty feed URL and this example URL both give the "not configured" message.
TEST(AppUpdateService, WithoutAFeedTheWindowSaysUpdatesAreNotConfigured) {
  for (const char* feed : {"", "http://updates.example.com/feed.json"}) {
    auto opener = std::make_shared<platform::FakeUrlOpener>();
    auto framework = std::make_shared<FeedUpdateFramework>(feed, "1.0.0", opener);
    AppUpdateServiceImpl service(framework);
    foundation::runUntilDone(service.checkFromMenu());
    ASSERT_TRUE(framework->window()) << feed;
    EXPECT_EQ(framework->window()->message(),
              "Updates are not configured for this build of Tarvolt.");
  }
}

// The window opens over the program's window and is kept above it (that window stays on top),
// in both themes; with no window of its own shown it is centred on the screen.
TEST(AppUpdateService, TheWindowOpensOverTheProgramsWindow) {
  // In each theme, the window is parented to the program's window, lies inside its frame and is
  // centred within 4 pixels (Manhattan distance). A screenshot of both windows together is
  // written.
  for (const ThemeData* theme : {&AppTheme::dark(), &AppTheme::light()}) {
    applyTheme(*theme);
    const bool dark = theme == &AppTheme::dark();
    QWidget program;
    program.setGeometry(300, 180, 800, 500);
    program.show();
    auto framework = std::make_shared<FeedUpdateFramework>(
        "", "1.0.0", std::make_shared<platform::FakeUrlOpener>());
    foundation::runUntilDone(framework->checkForUpdates());
    platform::UpdateWindow* window = framework->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parentWidget(), &program) << "transient for it, so above it";
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(program.frameGeometry().contains(window->frameGeometry()));
    const QPoint offset = window->frameGeometry().center() - program.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << "centred";
    // The program's window with the update window drawn where it stands.
    QImage screen = test_support::renderWidget(&program, program.size());
    {
      QPainter p(&screen);
      const QRect at(window->geometry().topLeft() - program.geometry().topLeft(), window->size());
      p.drawImage(at.topLeft(), test_support::renderWidget(window, window->size()));
      p.setPen(theme->colors.outline);  // where a window manager's frame would be
      p.drawRect(at.adjusted(-1, -1, 0, 0));
    }
    EXPECT_FALSE(
        test_support::writeScreenshot(screen, dark ? "update-window-dark" : "update-window-light")
            .isEmpty());
    delete window;
  }
  applyTheme(AppTheme::dark());

  // The tray icon's own window, shown in the panel, is no window to open over.
  QWidget trayIcon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
  trayIcon.setGeometry(0, 975, 1600, 25);
  trayIcon.show();
  auto framework = std::make_shared<FeedUpdateFramework>(
      "", "1.0.0", std::make_shared<platform::FakeUrlOpener>());
  foundation::runUntilDone(framework->checkForUpdates());
  ASSERT_TRUE(framework->window());
  EXPECT_EQ(framework->window()->parentWidget(), nullptr);
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_LE((framework->window()->frameGeometry().center() - screen->availableGeometry().center())
                .manhattanLength(),
            4);
}

// Parts are compared as numbers, so 10 beats 9, and missing parts count as zero: "1.0.1" is newer
// than "1.0", but "1.0.0" is not.
TEST(FeedUpdateFramework, ComparesDottedVersionsByNumber) {
  EXPECT_TRUE(FeedUpdateFramework::isNewer("1.10.0", "1.9.2"));
  EXPECT_TRUE(FeedUpdateFramework::isNewer("1.0.1", "1.0"));
  EXPECT_FALSE(FeedUpdateFramework::isNewer("1.0.0", "1.0"));
  EXPECT_FALSE(FeedUpdateFramework::isNewer("0.9", "1.0.0"));
}
