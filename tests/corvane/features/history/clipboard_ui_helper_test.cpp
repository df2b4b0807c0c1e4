/*
 * Tests the clipboard presentation helpers: date formatting in local time, filter and badge
 * labels, image-file and source-app checks, shared image preview copies, and the code-detection
 * cache. The cache is keyed by content hash. Its highlighter is set process-wide through
 * setHighlighter, so each test installs a CountingHighlighter and resets it to null at the end.
 * Large texts are detected on the global thread pool. The answer then reaches the history model
 * through the extension's notifier, so tests drain the pool and flush events before checking.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThreadPool>
#include <atomic>
#include <ctime>

#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "foundation/async/event_loop.h"

using namespace corvane;

namespace {

// Counts isCode calls atomically, since large texts are checked on pool threads. It throws for the
// text "throws" and treats any text containing a semicolon as code.
class CountingHighlighter : public SyntaxHighlighter {
 public:
  // Mutable because the overridden isCode is const.
  mutable std::atomic<int> calls = 0;
  bool isCode(const std::string& text) const override {
    ++calls;
    if (text == "throws") throw std::runtime_error("broken");
    return text.find(';') != std::string::npos;
  }
  std::optional<std::string> detectLanguage(const std::string&) const override { return {}; }
  QWidget* highlight(const std::string&, Brightness, QWidget*) const override { return nullptr; }
};

// Takes the hash as an argument because the detection cache is keyed by it; items with different
// content but the same hash share one answer.
ClipboardItem item(const std::string& content, ClipboardItemType type, const std::string& hash) {
  ClipboardItem i;
  i.content = content;
  i.type = type;
  i.contentHash = hash;
  return i;
}

// Runs with the process's time zone set to one away from UTC.
struct ZoneGuard {
  std::string old;
  bool had;
  // Remembers whether TZ was set and its old value, then calls tzset so the C library rereads the
  // zone.
  explicit ZoneGuard(const char* zone) : had(std::getenv("TZ") != nullptr) {
    if (had) old = std::getenv("TZ");
    setenv("TZ", zone, 1);
    tzset();
  }
  // Puts back the old TZ, or unsets it if there was none, and calls tzset again so later tests see
  // the original zone.
  ~ZoneGuard() {
    if (had) {
      setenv("TZ", old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
};

}  // namespace

// 09:00 UTC plus 5:30 is 14:30, shown as 2:30 PM. Once lastUsedAt is set it is shown instead of
// createdAt; 20:05 UTC plus 5:30 crosses midnight into the next day and year.
TEST(ClipboardUiHelper, CopiedDateIsLocalTime) {
  ZoneGuard zone("Asia/Kolkata");  // UTC+05:30, no daylight saving
  ClipboardItem i;
  i.createdAt = foundation::DateTime::utc(2025, 3, 1, 9);
  EXPECT_EQ(ClipboardUiHelper::userFacingCreatedAt(i), "March 1, 2025 2:30 PM");
  i.lastUsedAt = foundation::DateTime::utc(2025, 12, 31, 20, 5);
  EXPECT_EQ(ClipboardUiHelper::userFacingCreatedAt(i), "January 1, 2026 1:35 AM");
}

// Text and html share one label, and unknown maps to the all-types label.
TEST(ClipboardUiHelper, FilterLabels) {
  const std::pair<ClipboardItemType, const char*> cases[] = {
      {ClipboardItemType::image, "Image Only"}, {ClipboardItemType::file, "File Only"},
      {ClipboardItemType::url, "Link Only"},    {ClipboardItemType::unknown, "All Types"},
      {ClipboardItemType::text, "Text Only"},   {ClipboardItemType::html, "Text Only"}};
  for (auto [type, label] : cases)
    EXPECT_EQ(ClipboardUiHelper::resolveFilterTypeLabel(type), label);
}

// A url item with a different text but the hash "h-code" gets the cached true without another
// call. Images and files return false without calling the highlighter. A throwing highlighter is
// called once and its failure is cached as false.
TEST(ClipboardItemCodeExtension, OneAnswerPerHashAndOnlyForTextAndLinks) {
  auto highlighter = std::make_shared<CountingHighlighter>();
  ClipboardItemCodeExtension::setHighlighter(highlighter);
  EXPECT_TRUE(ClipboardItemCodeExtension::isCode(item("a;", ClipboardItemType::text, "h-code")));
  EXPECT_TRUE(ClipboardItemCodeExtension::isCode(item("other", ClipboardItemType::url, "h-code")))
      << "the same hash shares the answer";
  EXPECT_EQ(highlighter->calls, 1);
  EXPECT_FALSE(ClipboardItemCodeExtension::isCode(item("a;", ClipboardItemType::image, "h-img")));
  EXPECT_FALSE(ClipboardItemCodeExtension::isCode(item("a;", ClipboardItemType::file, "h-img")));
  EXPECT_EQ(highlighter->calls, 1) << "images and files are never asked nor cached";
  EXPECT_FALSE(ClipboardItemCodeExtension::isCode(item("throws", ClipboardItemType::text, "h-t")));
  EXPECT_FALSE(ClipboardItemCodeExtension::isCode(item("throws", ClipboardItemType::text, "h-t")));
  EXPECT_EQ(highlighter->calls, 2) << "a failure is cached as false";

  // Code text gets the "Snippet" badge, while a url stays "Link" even with a semicolon in it.
  EXPECT_EQ(ClipboardUiHelper::typeBadgeLabel(item("x;", ClipboardItemType::text, "h-s")),
            QString("Snippet"));
  EXPECT_EQ(ClipboardUiHelper::typeBadgeLabel(item("x;", ClipboardItemType::url, "h-s")),
            QString("Link"));
  EXPECT_EQ(ClipboardUiHelper::typeBadgeLabel(item("x", ClipboardItemType::image, "h-i")),
            QString("image"));
  // An unknown type has no badge label.
  EXPECT_FALSE(ClipboardUiHelper::typeBadgeLabel(item("x", ClipboardItemType::unknown, "h-u")));
  // Resets the process-wide highlighter so later tests start without this one.
  ClipboardItemCodeExtension::setHighlighter(nullptr);
}

// The rule reads all of a text: a large one is read off the UI thread, its row shown meanwhile
// as not code and changed once the answer is there; a text cut for the snapshot is never asked,
// since its answer would be stored for the whole text.
TEST(ClipboardItemCodeExtension, ALargeTextIsLookedAtOffTheUiThreadAndACutOneNotAtAll) {
  auto highlighter = std::make_shared<CountingHighlighter>();
  ClipboardItemCodeExtension::setHighlighter(highlighter);
  // The text is one byte past kInlineBytes, with a semicolon, so it counts as code but is too long
  // to check inline.
  auto large = std::make_shared<ClipboardItem>(
      item(std::string(ClipboardItemCodeExtension::kInlineBytes, 'x') + ";",
           ClipboardItemType::text, "h-large"));
  large->id = "large";
  // Same hash as the large text, but marked partial: it must neither be asked nor start a
  // detection.
  ClipboardItem cut = item("xxxx", ClipboardItemType::text, "h-large");
  cut.partial = true;
  EXPECT_FALSE(ClipboardItemCodeExtension::isCode(cut));
  EXPECT_FALSE(ClipboardItemCodeExtension::detectLater(std::make_shared<ClipboardItem>(cut)));
  EXPECT_EQ(highlighter->calls, 0);

  ClipboardHistoryModel model(30);
  // Puts the large item into the model, which notifies its row once the detection finishes.
  model.setItems(nullptr, std::make_shared<const ItemList>(std::vector<ItemList::Shared>{large}));
  QSignalSpy changed(&model, &ClipboardHistoryModel::dataChanged);
  QSignalSpy detected(ClipboardItemCodeExtension::notifier(), &CodeDetectionNotifier::detected);
  EXPECT_TRUE(ClipboardItemCodeExtension::detectLater(large));
  // Still returns true while a detection for the hash is pending, but starts no second one; the
  // call count ends at one.
  EXPECT_TRUE(ClipboardItemCodeExtension::detectLater(large)) << "one detection per hash";
  EXPECT_FALSE(ClipboardItemCodeExtension::isCode(*large)) << "not known yet";
  EXPECT_EQ(ClipboardUiHelper::typeBadgeLabel(*large), QString("text"));
  // Detection runs on the global pool and its result comes back through a queued event, so both
  // must be drained.
  QThreadPool::globalInstance()->waitForDone();
  foundation::flushEvents();
  ASSERT_EQ(detected.count(), 1);
  EXPECT_EQ(detected[0][0].toString(), "h-large");
  ASSERT_EQ(changed.count(), 1);
  // Row 1 because the model puts a header in row 0.
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1) << "the row below the header";
  EXPECT_EQ(highlighter->calls, 1);
  EXPECT_TRUE(ClipboardItemCodeExtension::isCode(*large));
  // The answer is known now, so no detection is started.
  EXPECT_FALSE(ClipboardItemCodeExtension::detectLater(large));
  // The partial item now reads the answer stored under the shared hash, again without a call.
  EXPECT_TRUE(ClipboardItemCodeExtension::isCode(cut)) << "the whole text's answer";
  EXPECT_EQ(highlighter->calls, 1);
  ClipboardItemCodeExtension::setHighlighter(nullptr);
}

// An image file is recognised by its path's extension, regardless of case, and a file with no path
// is not one. The source-app initial is the upper-cased first letter of the metadata name, with
// "?" when there is no name or it is empty. Preview bytes are null without image bytes, and the
// same item gets back the same shared copy.
TEST(ClipboardUiHelper, ImageFilesInitialsAndSharedImageCopies) {
  ClipboardItem file = item("a", ClipboardItemType::file, "h-f");
  EXPECT_FALSE(ClipboardUiHelper::isImageFile(file));
  file.filePath = "/home/me/photo.PNG";
  EXPECT_TRUE(ClipboardUiHelper::isImageFile(file));
  file.filePath = "/home/me/notes.txt";
  EXPECT_FALSE(ClipboardUiHelper::isImageFile(file));

  ClipboardItem copied = item("a", ClipboardItemType::text, "h-a");
  EXPECT_EQ(ClipboardUiHelper::sourceAppInitial(copied), "?");
  copied.metadata = foundation::Json{{"source_app", {{"bundle_id", "org.x"}, {"name", "écrit"}}}};
  EXPECT_EQ(ClipboardUiHelper::sourceAppInitial(copied), QString::fromUtf8("É"));
  copied.metadata["source_app"]["name"] = "";
  EXPECT_EQ(ClipboardUiHelper::sourceAppInitial(copied), "?");

  ClipboardItem image = item("", ClipboardItemType::image, "h-img");
  image.id = "img-1";
  EXPECT_EQ(ClipboardUiHelper::imagePreviewBytes(image), nullptr);
  image.imageBytes = foundation::Bytes{1, 2, 3};
  auto first = ClipboardUiHelper::imagePreviewBytes(image);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, (foundation::Bytes{1, 2, 3}));
  EXPECT_EQ(ClipboardUiHelper::imagePreviewBytes(image), first) << "one copy per item";
}
