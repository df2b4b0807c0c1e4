/*
 * Tests the clipboard history widgets: menu entries and menu behaviour, the storage indicator, the
 * badge, and the cached and background image decoding. Most checks call static helpers with tables
 * of cases, such as buildMenuEntries, placement, ratio, lookOf and percentText. The widget checks
 * that apply a theme put back the dark theme afterwards. Image decoding runs on the global thread
 * pool and answers through queued events. For that reason, settleImages has to run before any
 * result is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "corvane/app/sidebar/presentation/widgets/storage_indicator.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_badge.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_context_menu.h"
#include "corvane/features/clipboard/presentation/widgets/link_preview_widget.h"
#include "engine/frame/frame.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/fakes/fake_link_metadata_fetcher.h"

namespace corvane {
namespace {

using A = ClipboardMenuAction;
using history_test::item;

// Passed to buildMenuEntries to word the paste entry. For example, "Editor" gives "Paste to
// Editor".
QString pasteLabel(const QString& name) { return "Paste to " + name; }

std::vector<QString> labelsOf(const std::vector<ClipboardMenuEntry>& entries) {
  std::vector<QString> out;
  for (const auto& e : entries) out.push_back(e.label);
  return out;
}

TEST(ClipboardContextMenuEntries, FollowTheItemTypeAndTheLastActiveApplication) {
  const SourceApp editor{"org.example.Editor", "Editor", std::nullopt};
  struct Case {
    ClipboardItemType type;
    bool pinned;
    std::optional<SourceApp> app;
    std::vector<QString> labels;
  };
  // The table shows these rules. A paste entry appears only when an application with a non-blank
  // first field is given; "  " gets none. Open link appears only for URLs and Copy path only for
  // files. Edit is left out for files and images, and Share for unknown items. The pinned state
  // switches between Pin and Unpin.
  const std::vector<Case> cases = {
      {ClipboardItemType::text,
       false,
       editor,
       {"Paste to Editor", "Append to clipboard", "Edit", "Share", "Pin", "Delete",
        "Clear clipboard history"}},
      {ClipboardItemType::url,
       true,
       std::nullopt,
       {"Append to clipboard", "Open link", "Edit", "Share", "Unpin", "Delete",
        "Clear clipboard history"}},
      {ClipboardItemType::file,
       false,
       SourceApp{"  ", "Blank", std::nullopt},
       {"Append to clipboard", "Copy path", "Share", "Pin", "Delete", "Clear clipboard history"}},
      {ClipboardItemType::image,
       false,
       std::nullopt,
       {"Append to clipboard", "Share", "Pin", "Delete", "Clear clipboard history"}},
      {ClipboardItemType::unknown,
       false,
       std::nullopt,
       {"Append to clipboard", "Edit", "Pin", "Delete", "Clear clipboard history"}},
  };
  for (const auto& c : cases) {
    ClipboardItem i = item("a", c.type, "x");
    i.isPinned = c.pinned;
    EXPECT_EQ(labelsOf(buildMenuEntries(i, c.app, pasteLabel)), c.labels) << label(c.type);
  }
  EXPECT_EQ(toString(A::clearHistory), "ClipboardMenuAction.clearHistory");
}

TEST(ClipboardContextMenu, RunsTheChosenActionAfterTheFrameWithADividerBeforeDelete) {
  std::vector<A> chosen;
  ClipboardContextMenu menu(
      buildMenuEntries(item("a", ClipboardItemType::url, "x"), std::nullopt, pasteLabel),
      [&](A a) { chosen.push_back(a); });
  // The menu has a fixed width of 320.
  EXPECT_EQ(menu.width(), 320);
  const auto actions = menu.actions();
  // The index of the last separator is kept, and the entry that follows it must be Delete.
  int separatorAt = -1;
  for (int i = 0; i < actions.size(); ++i)
    if (actions[i]->isSeparator()) separatorAt = i;
  ASSERT_GE(separatorAt, 0);
  EXPECT_EQ(actions[separatorAt + 1]->text(), "Delete");

  // The divider stands out from the menu in both themes.
  for (const ThemeData* theme : {&AppTheme::dark(), &AppTheme::light()}) {
    applyTheme(*theme);
    ClipboardContextMenu themed(
        buildMenuEntries(item("a", ClipboardItemType::url, "x"), std::nullopt, pasteLabel), {});
    themed.adjustSize();
    const QImage image = themed.grab().toImage();
    const QRect line = themed.actionGeometry(themed.actions()[separatorAt]);
    // The reference colour is sampled 2 px below the separator's top. The largest lightness
    // difference down its centre column must reach 24 on the 0 to 255 scale.
    const QColor menuColor = image.pixelColor(line.center().x(), line.top() + 2);
    int strongest = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
      const QColor c = image.pixelColor(line.center().x(), y);
      strongest = std::max(strongest, std::abs(c.lightness() - menuColor.lightness()));
    }
    EXPECT_GE(strongest, 24) << (theme == &AppTheme::dark() ? "dark" : "light");
  }
  applyTheme(AppTheme::dark());

  menu.choose(A::openLink);
  // choose() defers the callback until the frame ends, so nothing runs before endFrame.
  EXPECT_TRUE(chosen.empty());
  engine::Frame::instance().endFrame();
  EXPECT_EQ(chosen, std::vector<A>{A::openLink});
}

TEST(ClipboardContextMenu, StaysInsideTheWindow) {
  const QRect window(0, 0, 800, 600);
  EXPECT_EQ(ClipboardContextMenu::placement({100, 100}, {320, 300}, window), QPoint(100, 100));
  // 700 + 320 goes past 800, so x becomes 800 - 320 = 480. 500 + 300 goes past 600, so y becomes
  // 600 - 300 = 300. A menu that already fits keeps its point.
  EXPECT_EQ(ClipboardContextMenu::placement({700, 500}, {320, 300}, window), QPoint(480, 300));
}

TEST(StorageIndicator, RatioLookAndTexts) {
  struct Case {
    int max, count;
    StorageIndicator::Look look;
    QString percent;
  };
  // The ratio is count over max. 12/30 is 0.4 (primary), 21/30 is 0.7 (gradient) and 27/30 is 0.9
  // (red). 40/30 shows as 100%. A max of 0 gives 0%, and a negative max gives red at 100%.
  const std::vector<Case> cases = {
      {30, 12, StorageIndicator::Look::primary, "40%"},
      {30, 21, StorageIndicator::Look::gradient, "70%"},
      {30, 27, StorageIndicator::Look::red, "90%"},
      {30, 40, StorageIndicator::Look::red, "100%"},
      {0, 0, StorageIndicator::Look::primary, "0%"},
      {-5, 1, StorageIndicator::Look::red, "100%"},
  };
  for (const auto& c : cases) {
    const double r = StorageIndicator::ratio(c.max, c.count);
    EXPECT_EQ(StorageIndicator::lookOf(r), c.look) << c.max << "/" << c.count;
    EXPECT_EQ(StorageIndicator::percentText(r), c.percent) << c.max << "/" << c.count;
  }
  StorageIndicator indicator(30, 12);
  EXPECT_EQ(indicator.countText(), "12/30 items");
  int taps = 0;
  indicator.setOnTap([&] { ++taps; });
  indicator.resize(indicator.sizeHint());
  QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // A release of the left button inside the indicator counts as one tap.
  QApplication::sendEvent(&indicator, &press);
  EXPECT_EQ(taps, 1);
}

TEST(ClipboardBadge, ShowsItsLabelInSentenceCase) {
  ClipboardBadge badge(std::nullopt, "Expires Soon");
  // The label is put into sentence case, so "Expires Soon" becomes "Expires soon".
  EXPECT_EQ(badge.text(), "Expires soon");
  EXPECT_GT(badge.sizeHint().width(), 24);
}

}  // namespace
}  // namespace corvane

#include <QFile>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>

#include "corvane/features/clipboard/presentation/widgets/cached_clipboard_image.h"
#include "corvane/features/clipboard/presentation/widgets/item_image_decoder.h"
#include "foundation/async/event_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_images.h"

namespace corvane {
namespace {

// Until every decoding asked for has ended and been answered: the waiting ones start as the
// running ones are answered.
void settleImages() {
  // The loop repeats because answering the running decodes can start the waiting ones. It ends
  // only when neither count is above zero.
  do {
    QThreadPool::globalInstance()->waitForDone();
    foundation::flushEvents();
  } while (ItemImageDecoder::running() + ItemImageDecoder::waiting() > 0);
}

TEST(CachedClipboardImage, BytesFirstThenTheFileDecodedOncePerSource) {
  test_support::TempDir dir;
  const auto filePng = history_test::png(60, 40);
  const QString path = QString::fromStdString(dir.file("pic.png"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(filePng.data()), qint64(filePng.size()));
  f.close();

  ClipboardItem small = history_test::imageItem("small", history_test::png(20, 10));
  small.filePath = path.toStdString();
  CachedClipboardImage fromBytes(small, std::nullopt, std::nullopt);
  // The item has both bytes and a file path, and the 20x10 bytes are used rather than the 60x40
  // file.
  EXPECT_EQ(fromBytes.imageSize(), QSize(20, 10)) << "the bytes win over the path";

  ClipboardItem file = history_test::item("file", ClipboardItemType::file, "pic.png");
  file.filePath = path.toStdString();
  CachedClipboardImage fromFile(file, 30, 30);
  EXPECT_TRUE(fromFile.decoding()) << "files are read off the UI thread";
  settleImages();
  // The 60x40 file is decoded straight to the requested 30x30 box.
  EXPECT_EQ(fromFile.imageSize(), QSize(30, 30)) << "decoded at the box it covers";
  EXPECT_EQ(fromFile.size(), QSize(30, 30));

  const int before = CachedClipboardImage::decodeCount();
  small.filePath.reset();
  CachedClipboardImage again(small, std::nullopt, std::nullopt);
  // The same bytes shown again cause no new decode, because decodes are kept per source.
  EXPECT_EQ(CachedClipboardImage::decodeCount(), before);

  // Narrowed: decoded at that width only, and that decoding is kept for the next one.
  CachedClipboardImage fileNarrow(file, std::nullopt, std::nullopt, nullptr, 30);
  settleImages();
  // Narrowing 60x40 to a width of 30 keeps the aspect ratio, giving 30x20.
  EXPECT_EQ(fileNarrow.size(), QSize(30, 20)) << "narrowed to the width it is given";
  EXPECT_EQ(fileNarrow.imageSize(), QSize(30, 20)) << "only the narrowed picture is kept";
  CachedClipboardImage fileAgain(file, std::nullopt, std::nullopt, nullptr, 30);
  // The count grows by one, for fileNarrow only. fileAgain reuses the kept 30-wide picture.
  EXPECT_EQ(CachedClipboardImage::decodeCount(), before + 1);
  EXPECT_EQ(fileAgain.size(), QSize(30, 20));

  // 100 KiB filled with the byte 7 is not an image, so decoding fails.
  const auto junk = history_test::imageItem("junk", foundation::Bytes(100 * 1024, 7));
  CachedClipboardImage broken(junk, std::nullopt, std::nullopt);
  settleImages();
  EXPECT_TRUE(broken.failed());
}

TEST(CachedClipboardImage, APictureBeyondTheBudgetIsAPlaceholderWithItsSize) {
  const QByteArray huge = test_support::greyPng(20000, 20000);
  const auto item = history_test::imageItem("huge", foundation::Bytes(huge.begin(), huge.end()));
  CachedClipboardImage narrowed(item, std::nullopt, std::nullopt, nullptr, 300);
  // The size is read from the PNG header without decoding. Because 20000x20000 is over the budget,
  // tooLarge is set at once and failed stays false.
  EXPECT_FALSE(narrowed.decoding()) << "known from its header at once";
  EXPECT_TRUE(narrowed.tooLarge());
  EXPECT_FALSE(narrowed.failed());
  // A narrowed placeholder takes the given width and one line of 48 px height. A boxed placeholder
  // keeps its box.
  EXPECT_EQ(narrowed.size(), QSize(300, 48)) << "the width it may have, one line high";
  CachedClipboardImage boxed(item, 30, 30);
  EXPECT_TRUE(boxed.tooLarge());
  EXPECT_EQ(boxed.size(), QSize(30, 30));
}

TEST(ItemImageDecoder, AnswersOnTheUiThreadUnlessGoneAndLetsTheItemGo) {
  const auto small = std::make_shared<const ClipboardItem>(
      history_test::imageItem("s", history_test::png(20, 10)));
  const auto large = std::make_shared<const ClipboardItem>(
      history_test::imageItem("l", history_test::png(1600, 1200)));
  // The large item must exceed kInlineBytes so that it goes to the background path, while the
  // small one is decoded inline.
  ASSERT_GT(large->imageBytes->size(), ItemImageDecoder::kInlineBytes);
  const platform::ImageRequest whole;
  std::vector<QSize> answers;
  const auto answer = [&](platform::BoundedImage image) {
    // Each answer must arrive on the application's main thread.
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    answers.push_back(image.image.size());
  };

  auto decoder = std::make_unique<ItemImageDecoder>();
  const auto now = decoder->decode(small, *small, whole, answer);
  ASSERT_TRUE(now.has_value()) << "small bytes are decoded at once";
  EXPECT_EQ(now->image.size(), QSize(20, 10));
  EXPECT_FALSE(decoder->decode(large, *large, whole, answer).has_value());
  settleImages();
  EXPECT_EQ(answers, std::vector<QSize>{QSize(1600, 1200)});
  // Once the background job has answered, only the test still holds the item.
  EXPECT_EQ(large.use_count(), 1) << "the job let the item go";

  // A decoder gone before its answer arrives (its owner destroyed) is not answered.
  decoder->decode(large, *large, whole, answer);
  // All three decode calls are counted, including the small one that was decoded inline.
  EXPECT_EQ(decoder->decodeCount(), 3);
  // The decoder is destroyed before its background answer arrives. The answer is then dropped and
  // the job still releases the item.
  decoder.reset();
  settleImages();
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(large.use_count(), 1);
}

}  // namespace
}  // namespace corvane
