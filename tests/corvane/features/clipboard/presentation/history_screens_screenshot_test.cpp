/*
 * Renders the clipboard history screens to PNG files, once in the dark theme and once in the light
 * theme, and checks their layout and contrast. Each test builds a ScreenFixture and places a
 * ClipboardView on a plain page. It fills the view with sample items and drives search, selection
 * and the context menu. Between steps it advances the fixture's clock and settles, so timed
 * transitions end before each capture. SetUp applies the parameter's theme and TearDown puts back
 * the dark theme. Every file name carries a -dark or -light suffix, so the two runs write separate
 * files.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_edit_page.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_details_view.h"
#include "corvane/features/clipboard/presentation/widgets/search_field.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/corvane/features/clipboard/presentation/history_screen_fixture.h"
#include "tests/support/screenshot.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ScreenFixture = ::history_test::ScreenFixture;

class HistoryScreensScreenshot : public ::testing::TestWithParam<Brightness> {
 protected:
  // The theme must be applied before any widget is built, because the widgets read it when they
  // are constructed and painted.
  void SetUp() override { applyTheme(AppTheme::of(GetParam())); }
  // Puts back the dark theme so that later tests in the same process, which apply no theme of
  // their own, start from it.
  void TearDown() override { applyTheme(AppTheme::dark()); }

  QString name(const QString& what) const {
    // For example, name("history") gives "history-light" in the light run.
    return what + (GetParam() == Brightness::dark ? "-dark" : "-light");
  }
  void save(QWidget* w, const QString& what, QSize size = {1000, 700}) {
    const QString path = test_support::saveScreenshot(w, size, name(what));
    // A file that is missing or cannot be read is reported with its path, but the test carries on
    // to the next capture.
    EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
  }

  // The timestamps come from the fixture's clock, so the relative-time texts match on every run.
  // Each item also gets its own content hash derived from its id.
  ClipboardItem make(ScreenFixture& f, const std::string& id, ClipboardItemType type,
                     const std::string& content, int minutesAgo, bool pinned = false) {
    ClipboardItem i = history_test::item(id, type, content, minutesAgo);
    // Overrides the time that history_test::item set. For example, 4 minutes ago becomes the fake
    // now minus four minutes.
    i.createdAt = f.clock->now().subtract(std::chrono::minutes(minutesAgo));
    i.updatedAt = i.createdAt;
    i.isPinned = pinned;
    i.contentHash = "h-" + id;
    return i;
  }

  // Returns five items aged 2, 4, 12, 45 and 90 minutes: a pinned text, a URL, an image, a file
  // path and a block of code.
  std::vector<ClipboardItem> sample(ScreenFixture& f) {
    auto note =
        make(f, "note", ClipboardItemType::text, "Meeting notes: ship the beta on Friday", 2, true);
    // The source-app name "Notes" is shown in the details panel, and the contrast check in the
    // second test looks for it.
    note.metadata =
        foundation::Json{{"source_app", {{"bundle_id", "org.example.Notes"}, {"name", "Notes"}}}};
    auto link =
        make(f, "link", ClipboardItemType::url, "https://example.org/docs/getting-started", 4);
    auto shot = history_test::imageItem("shot", history_test::png(640, 400), 12);
    // imageItem takes no clock, so the timestamps are reset here to keep this item on the
    // fixture's time like the others.
    shot.createdAt = f.clock->now().subtract(12min);
    shot.updatedAt = shot.createdAt;
    auto file =
        make(f, "file", ClipboardItemType::file, "/home/me/Documents/quarterly-report.pdf", 45);
    file.filePath = file.content;
    auto code = make(f, "code", ClipboardItemType::text,
                     "#include <vector>\n\nint total(const std::vector<int>& prices) {\n"
                     "  int sum = 0;\n  for (int p : prices) sum += p;\n  return sum;\n}\n",
                     90);
    return {note, link, shot, file, code};
  }

  // The id must name a row in the view's model. Settling, then advancing 200 ms, then settling
  // again lets the panel finish its change before the caller captures it.
  void selectAndSlide(ScreenFixture& f, ClipboardView& view, const std::string& id) {
    const auto& entry = view.model()->entryAt(view.model()->rowOf(id));
    f.detail->setClipboardItem(*entry.item);
    f.settle();
    f.clock->advance(200ms);
    f.settle();
  }
};

TEST_P(HistoryScreensScreenshot, HistoryDetailsMenuEditAndEmptyStates) {
  ScreenFixture f;
  platform::LinkMetadata meta;
  meta.url = QUrl("https://example.org/docs/getting-started");
  meta.title = "Getting started with Example";
  meta.description = "Install, configure and run your first project in five minutes.";
  meta.siteName = "Example Docs";
  // With this metadata and no failure, the link's details show a title and a description rather
  // than a fetch error.
  f.links->setResult("https://example.org/docs/getting-started",
                     {meta, platform::LinkFetchFailure::none});
  {
    QWidget page;
    page.resize(1000, 700);
    auto* view = new ClipboardView(f.deps(), &page);
    view->resize(1000, 700);
    // This capture is taken before any item is shown, so it records the empty-history state.
    save(&page, "empty-history");
    f.show(sample(f));
    save(&page, "history");

    QTest::keyClicks(view->searchField()->editor(), "no such thing");
    // The clock moves 300 ms before settling, so a search that waits on the fixture clock has run
    // before the empty-search capture.
    f.clock->advance(300ms);
    f.settle();
    save(&page, "empty-search");
    // Clearing brings back the full list, which the selection steps below need.
    view->searchField()->clearButton()->click();
    f.settle();

    selectAndSlide(f, *view, "code");
    save(&page, "details-code");
    selectAndSlide(f, *view, "link");
    save(&page, "details-link");
    selectAndSlide(f, *view, "shot");
    save(&page, "details-image");
    // The selection is cleared and the panel is given 200 ms to close, so the menu is captured
    // over the bare list.
    f.detail->clearSelection();
    f.settle();
    f.clock->advance(200ms);
    f.settle();

    // The menu open over its row.
    f.window->frontmost = SourceApp{"org.example.Editor", "Editor", std::nullopt};
    std::unique_ptr<ClipboardContextMenu> menu(
        view->openContextMenu(view->model()->rowOf("link"), {}, false));
    menu->adjustSize();
    // The menu is a separate widget that is not drawn as part of the page. It is therefore
    // rendered on its own and painted onto the page image at a fixed point.
    QImage screen = test_support::renderWidget(&page, {1000, 700});
    const QImage popup = test_support::renderWidget(menu.get(), menu->sizeHint());
    {
      // The painter lives in its own scope so that it ends before the image is saved.
      QPainter p(&screen);
      p.drawImage(QPoint(520, 190), popup);
    }
    // The composite already exists as a QImage, so it is saved directly rather than through
    // save().
    const QString path = test_support::screenshotFolder() + "/" + name("context-menu") + ".png";
    ASSERT_TRUE(screen.save(path));
  }
  {
    ClipboardItem item = make(f, "note2", ClipboardItemType::text,
                              "Meeting notes: ship the beta on Friday\n- check the release notes\n"
                              "- tell the support team",
                              3);
    // The edit page is tested alone, with no view around it. One frame is run before text is
    // appended, so the capture shows the edited text.
    ClipboardEditPage edit(item, f.deps());
    f.frame();
    edit.editor()->appendPlainText("- book the room");
    save(&edit, "edit");
  }
}

// At the window's least size (800 x 500) the panel shows information rows below the preview,
// and its texts stand out from their boxes in both themes.
TEST_P(HistoryScreensScreenshot, TheDetailsPanelAtTheLeastWindowSize) {
  ScreenFixture f;
  const QSize least(800, 500);
  QWidget page;
  page.resize(least);
  auto* view = new ClipboardView(f.deps(), &page);
  view->resize(least);
  f.show(sample(f));
  // For each item, at least two visible infoRow frames must lie wholly inside the scroll viewport.
  for (const char* id : {"note", "link", "code"}) {
    SCOPED_TRACE(id);
    selectAndSlide(f, *view, id);
    const QImage screen = test_support::renderWidget(&page, least);
    ASSERT_FALSE(
        test_support::writeScreenshot(screen, name(QString("details-800x500-") + id)).isEmpty());
    ClipboardItemDetailsView* panel = view->panel();
    QWidget* viewportWidget = panel->scrollArea()->viewport();
    // The viewport is mapped to page coordinates, so it can be compared with the row rectangles,
    // which are mapped the same way.
    const QRect viewport(viewportWidget->mapTo(&page, QPoint()), viewportWidget->size());
    int inView = 0;
    for (auto* row : panel->findChildren<QFrame*>("infoRow")) {
      if (row->isVisibleTo(panel) &&
          viewport.contains(QRect(row->mapTo(&page, QPoint()), row->size())))
        ++inView;
    }
    EXPECT_GE(inView, 2) << "information rows in view without scrolling";
  }

  // The preview text and the source's name against the surface of their boxes.
  selectAndSlide(f, *view, "note");
  const QImage screen = test_support::renderWidget(&page, least);
  // This is the surface colour of the theme that SetUp applied for this run.
  const QColor surface = currentTheme().colors.surface;
  int checked = 0;
  for (QLabel* l : view->panel()->findChildren<QLabel*>()) {
    if (!l->isVisibleTo(view->panel())) continue;
    // Only the preview label, which starts with "Meeting notes", and the source name "Notes" are
    // measured.
    if (l->text() != "Notes" && !l->text().startsWith("Meeting notes")) continue;
    ++checked;
    const QRect area(l->mapTo(&page, QPoint()), l->size());
    // The strongest contrast inside each label's area against the surface must reach a ratio of
    // 7.0.
    EXPECT_GE(test_support::strongestContrast(screen, area, surface), 7.0)
        << l->text().toStdString();
  }
  // Exactly two labels must match. This catches a case where either label is missing or hidden and
  // the loop would otherwise pass having measured nothing.
  EXPECT_EQ(checked, 2);
}

INSTANTIATE_TEST_SUITE_P(Themes, HistoryScreensScreenshot,
                         ::testing::Values(Brightness::dark, Brightness::light));

}  // namespace
}  // namespace corvane
