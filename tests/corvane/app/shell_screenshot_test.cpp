/*
 * Builds a gallery page of the shared views and renders it once in the dark theme and once in the
 * light theme. Each pass saves a screenshot with two toasts on top, then checks that two fresh
 * builds give identical pixels and that a corner of the page shows the theme's window colour. A
 * second test loads the compiled-in icons and checks their sizes, the result for an unknown path
 * and the tray icon's transparency and colour.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/assets.h"
#include "corvane/core/widgets/copyable_content.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/core/widgets/snackbar_content.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/screenshot.h"

namespace corvane {
namespace {

// A sample of the shared views, as they look in the current theme.
std::unique_ptr<QWidget> gallery(std::shared_ptr<foundation::Clock> clock) {
  // The caller owns the returned page, and the layouts parent every view below to it, so dropping
  // the pointer frees them all.
  auto page = std::make_unique<QWidget>();
  page->setAutoFillBackground(true);
  setThemeRole(page.get(), "page");
  // Lets the "page" theme role paint the background from the style, and the test's corner pixel
  // reads that colour.
  page->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(page.get());
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);

  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  header->addWidget(Assets::icons().icon.image(QSize(40, 40)));
  auto* title = new QLabel("Tarvolt");
  setTextRole(title, TextRole::headlineMedium);
  header->addWidget(title);
  header->addStretch();
  auto* chip = new QLabel("3 apps");
  setThemeRole(chip, "chip");
  chip->setFont(AppTextStyle::labelSmall().font());
  header->addWidget(chip);
  column->addLayout(header);

  auto* body = new QLabel("Everything you copy, searchable in one place.");
  setTextRole(body, TextRole::bodyMedium);
  column->addWidget(body);

  auto* search = new QLineEdit();
  search->setPlaceholderText("Search your history");
  column->addWidget(search);

  auto* card = new QFrame();
  setThemeRole(card, "card");
  auto* cardRow = new QVBoxLayout(card);
  cardRow->setContentsMargins(16, 14, 16, 14);
  cardRow->setSpacing(6);
  auto* cardTitle = new QLabel("Link");
  setTextRole(cardTitle, TextRole::titleMedium);
  cardRow->addWidget(cardTitle);
  auto* url = new QLabel("https://example.org/docs/getting-started");
  setTextRole(url, TextRole::bodySmall);
  // The url label is the shown content and the copy flag is true; the parent is null and the
  // callback empty, so the card's layout parents the widget.
  cardRow->addWidget(new CopyableContent("Link", url->text(), true, url, nullptr, {}, clock));
  column->addWidget(card);

  auto* buttons = new QHBoxLayout();
  buttons->addWidget(new QPushButton("Clear history"));
  auto* text = new QPushButton("Learn more");
  setThemeRole(text, "textButton");
  buttons->addWidget(text);
  buttons->addStretch();
  column->addLayout(buttons);

  auto* bar = new QFrame();
  setThemeRole(bar, "snackbar");
  bar->setAttribute(Qt::WA_StyledBackground);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 12, 16, 12);
  barRow->addWidget(
      new SnackbarContent(QString("Private session"), "Tracking paused for 15 minutes."));
  column->addWidget(bar);
  column->addStretch();
  return page;
}

TEST(ShellScreenshots, SharedViewsInBothThemesRenderTheSamePixelsEachTime) {
  auto clock = std::make_shared<foundation::FakeClock>();
  // Dark comes first and light last, and each pass applies its theme before building, so the views
  // take that theme's roles.
  for (const auto* theme : {&AppTheme::dark(), &AppTheme::light()}) {
    applyTheme(*theme);
    // Names the screenshot by comparing the pointer with the dark theme.
    const QString name = theme == &AppTheme::dark() ? "shell-dark" : "shell-light";
    auto page = gallery(clock);
    // The toasts go only on the saved page; the two fresh builds below carry none, so their
    // comparison leaves toasts out.
    ToastOverlay::show(page.get(),
                       {"Saved to history", QString("Tracking resumed for Terminal"),
                        ToastKind::success, std::chrono::seconds(4)},
                       clock);
    ToastOverlay::show(page.get(),
                       {"Sorry! We couldn't paste to the app. Please try again.", std::nullopt,
                        ToastKind::error, std::chrono::seconds(4)},
                       clock);
    const QSize size(800, 500);
    // Renders the page at 800 by 500 and returns the path of the written file, which must exist
    // before it is loaded back.
    const QString path = test_support::saveScreenshot(page.get(), size, name);
    ASSERT_TRUE(QFile::exists(path));
    // Rendered before "first", from a separate build with the same clock, so any difference comes
    // from building or painting rather than from input.
    const QImage again = test_support::renderWidget(gallery(clock).get(), size);
    QImage saved(path);
    // A fresh build of the same views gives the same pixels (toasts aside).
    const QImage first = test_support::renderWidget(gallery(clock).get(), size);
    EXPECT_EQ(first, again) << name.toStdString();
    EXPECT_EQ(saved.size(), size);
    // The page is the theme's window colour, not the platform's.
    EXPECT_EQ(saved.pixelColor(2, 498), theme->colors.windowBackground) << name.toStdString();
  }
  // The loop ends on light, so the dark theme is applied again for the tests that follow.
  applyTheme(AppTheme::dark());
}

TEST(Assets, TheDrawnImagesAreCompiledIn) {
  // The logo comes from the compiled-in icon set and the tray image from its asset path; both must
  // load at full size.
  const QPixmap logo = Assets::icons().icon.pixmap();
  const QPixmap tray = assetPixmap("assets/icons/icon_white.png");
  EXPECT_EQ(logo.size(), QSize(256, 256));
  EXPECT_EQ(tray.size(), QSize(64, 64));
  // An unknown asset path yields a null pixmap rather than an error.
  EXPECT_TRUE(assetPixmap("assets/icons/none.png").isNull());
  EXPECT_TRUE(Assets::icons().icon.flavors().isEmpty());
  // The tray icon is white on transparent.
  const QImage img = tray.toImage();
  // The top-left corner is fully transparent, and the sample point (32, 26) is opaque white.
  EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(img.pixelColor(32, 26), QColor(Qt::white));
}

}  // namespace
}  // namespace corvane
