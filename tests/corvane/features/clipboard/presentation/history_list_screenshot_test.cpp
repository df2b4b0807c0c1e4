/*
 * Renders the clipboard history list in the dark and the light theme, saves a screenshot of each,
 * and checks how the rows are laid out. SetUp writes a real PNG into a temporary directory so that
 * one file item points at an image that exists. items() builds one pinned item and seven recent
 * ones (text, link, image, file, code, html and long text), aged from a minute to forty days. The
 * test waits for the background thumbnail decodes to finish before grabbing the page, so the
 * picture is the same on every run.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QVBoxLayout>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"
#include "foundation/async/event_loop.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace corvane {
namespace {

using namespace history_test;
using Model = ClipboardHistoryModel;

class HistoryListScreenshot : public ::testing::TestWithParam<Brightness> {
 protected:
  void SetUp() override {
    // The colours differ from png's defaults, so the file's thumbnail can be told apart from the
    // image item's.
    const auto bytes = png(120, 90, QColor("#FFB86B"), QColor("#7C6FFF"));
    QFile f(QString::fromStdString(dir.file("sunset.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  }
  // Puts the dark theme back so that the light run's theme does not carry into later tests in the
  // same process.
  void TearDown() override { applyTheme(AppTheme::dark()); }

  std::pair<ClipboardItemList, ClipboardItemList> items() const {
    auto note = item("note", ClipboardItemType::text, "Meeting notes: ship the beta on Friday", 2);
    auto link = item("link", ClipboardItemType::url,
                     "https://example.org/docs/getting-started?ref=history", 1);
    auto shot = imageItem("shot", png(1400, 900), 12);
    // Both the content and filePath name the PNG written in SetUp, so this file row has real
    // pixels to show; the pdf's path is never created by the fixture.
    auto file = item("file", ClipboardItemType::file, dir.file("sunset.png"), 45);
    file.filePath = dir.file("sunset.png");
    auto pdf = item("pdf", ClipboardItemType::file, "/home/me/Documents/quarterly-report.pdf", 180);
    pdf.filePath = pdf.content;
    auto code = item("code", ClipboardItemType::text,
                     "const total = items.reduce((sum, item) => sum + item.price, 0);", 60 * 26);
    auto html = item("html", ClipboardItemType::html, "<p>Hello <b>world</b></p>", 60 * 24 * 3);
    auto longText = item(
        "long", ClipboardItemType::text,
        "A long paragraph that goes on well past the width of the row, so it has to be cut with "
        "an ellipsis instead of running under the badge and the time",
        60 * 24 * 40);
    // The first list fills the pinned section and the second the recent section.
    return {list({note}), list({link, shot, file, pdf, code, html, longText})};
  }

  test_support::TempDir dir;
};

TEST_P(HistoryListScreenshot, TextLinkImageFileAndCodeItems) {
  const ThemeData& theme = AppTheme::of(GetParam());
  applyTheme(theme);
  auto clock = std::make_shared<foundation::FakeClock>();

  QWidget page;
  setThemeRole(&page, "page");
  page.setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(24, 24, 24, 24);
  auto* view = new ClipboardHistoryListView();
  Model model(30);
  TileTexts texts = TileTexts::defaults();
  // Only the item with id "code" counts as code, so the JavaScript snippet gets the code treatment
  // while the other text items do not.
  texts.isCode = [](const ClipboardItem& i) { return i.id == "code"; };
  ClipboardItemTileDelegate delegate(clock, texts);
  view->setModel(&model);
  view->setItemDelegate(&delegate);
  column->addWidget(view);
  auto [pinned, recent] = items();
  model.setItems(pinned, recent);

  // Thumbnails decoded in the background are in before the picture is taken.
  const auto allDecoded = [&]() {
    for (int r = 0; r < model.rowCount(); ++r) {
      const auto& e = model.entryAt(r);
      // Header rows carry no item, and items without image data have nothing to decode, so both
      // are skipped. A row counts as done once its thumbnail has an image or is marked failed, so
      // a failed decode still lets the wait end.
      if (e.item == nullptr || !ClipboardImageCache::hasImage(*e.item)) continue;
      const auto t = model.thumbnailAt(r);
      if (t.image.isNull() && !t.failed) return false;
    }
    return true;
  };
  // waitUntil polls allDecoded; if it never becomes true, the test stops here instead of saving a
  // half-drawn picture.
  ASSERT_TRUE(test_support::waitUntil(allDecoded));

  const QString name = GetParam() == Brightness::dark ? "history-list-dark" : "history-list-light";
  const QString path = test_support::saveScreenshot(&page, QSize(720, 740), name);
  EXPECT_TRUE(QFile::exists(path));
  // Ten rows: the Pinned and Recent headers plus eight items (one pinned, seven recent).
  EXPECT_EQ(model.rowCount(), 10);
  // Every row is laid out in the visible area, one under the other, none overlapping.
  int bottom = -1;
  // bottom starts at -1 so that the first row passes with any top of 0 or more; each later row
  // must start at or below the pixel after the previous row's bottom, e.g. a row ending at y = 63
  // sets bottom to 64.
  for (int r = 0; r < model.rowCount(); ++r) {
    const QRect rect = view->visualRect(model.index(r));
    EXPECT_GE(rect.top(), bottom) << r;
    EXPECT_LE(rect.bottom(), view->viewport()->height()) << r;
    bottom = rect.bottom() + 1;
  }
}

// One run per brightness, saved as history-list-dark and history-list-light.
INSTANTIATE_TEST_SUITE_P(Themes, HistoryListScreenshot,
                         ::testing::Values(Brightness::dark, Brightness::light));

}  // namespace
}  // namespace corvane
