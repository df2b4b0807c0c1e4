/*
 * Tests the clipboard history list from model rows to painted pixels. The model turns a pinned
 * list and a recent list into rows with a header above each non-empty section, announces changes
 * and decodes thumbnails through its image cache. The list view and tile delegate paint those
 * rows; most paint tests compare a list that has painted before against a fresh list painted once,
 * so anything kept between paints must give the same pixels. The sprite cache, the line cutter and
 * the preview and badge helpers are checked on their own, and image tests wait on dataChanged for
 * decodes that finish off the UI thread.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QHoverEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWindow>
#include <algorithm>
#include <set>
#include <tuple>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/data/database/live_item_list.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"
#include "corvane/features/clipboard/presentation/widgets/line_cutter.h"
#include "corvane/features/clipboard/presentation/widgets/sprite_cache.h"
#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"
#include "foundation/async/event_loop.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_images.h"
#include "tests/support/wait.h"

namespace corvane {
namespace {

using namespace history_test;
using Model = ClipboardHistoryModel;

// Reads KeyRole for every row in order, so one assertion can check the whole row sequence with its
// headers; keys read "header:<title>", "pinned:<id>" or "recent:<id>".
std::vector<std::string> keys(const Model& model) {
  std::vector<std::string> out;
  for (int r = 0; r < model.rowCount(); ++r)
    out.push_back(model.index(r).data(Model::KeyRole).toString().toStdString());
  return out;
}

TEST(ClipboardHistoryModel, ShowsSectionsWithTheirHeadersOnlyWhenTheyHaveItems) {
  Model model;
  EXPECT_EQ(model.rowCount(), 0);
  // The first list becomes the pinned section and the second the recent one, and the pinned
  // section comes first.
  model.setItems(list({item("p1", ClipboardItemType::text, "pinned one")}),
                 list({item("r1", ClipboardItemType::url, "https://example.org"),
                       item("r2", ClipboardItemType::text, "second\n\tline  here")}));
  EXPECT_EQ(keys(model), (std::vector<std::string>{"header:Pinned", "pinned:p1", "header:Recent",
                                                   "recent:r1", "recent:r2"}));
  EXPECT_EQ(model.index(0).data(Model::KindRole).toInt(), int(Model::EntryKind::header));
  EXPECT_EQ(model.index(0).data().toString(), "Pinned");
  // Header rows are not selectable, so selection and keyboard moves cannot land on them.
  EXPECT_FALSE(model.index(0).flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(model.index(1).flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(model.index(1).data(Model::IsPinnedRole).toBool());
  EXPECT_FALSE(model.index(3).data(Model::IsPinnedRole).toBool());
  EXPECT_EQ(model.index(3).data(Model::ItemIdRole).toString(), "r1");
  EXPECT_EQ(model.index(3).data(Model::ItemTypeRole).toInt(), int(ClipboardItemType::url));
  // Multi-line content shows only its first line plus an ellipsis: "second\n\tline  here" becomes
  // "second" and U+2026.
  EXPECT_EQ(model.index(4).data().toString(), QString("second") + QChar(0x2026));
  // rowOf counts header rows. Header 0, p1 1, header 2, r1 3, r2 4 gives 4 for r2, and an unknown
  // id gives -1.
  EXPECT_EQ(model.rowOf("r2"), 4);
  EXPECT_EQ(model.rowOf("gone"), -1);

  // A null pinned list acts like an empty one, so no Pinned header is emitted.
  model.setItems(nullptr, list({item("r1", ClipboardItemType::text, "a")}));
  EXPECT_EQ(keys(model), (std::vector<std::string>{"header:Recent", "recent:r1"}));
  model.setItems(list({item("p1", ClipboardItemType::text, "a")}), list({}));
  EXPECT_EQ(keys(model), (std::vector<std::string>{"header:Pinned", "pinned:p1"}));
  model.setItems(list({}), list({}));
  // With both sections empty there are no rows at all, not even headers.
  EXPECT_TRUE(model.isEmpty());
}

TEST(ClipboardHistoryModel, AnnouncesOnlyChangedRowsWhenTheSequenceStays) {
  Model model;
  auto a = item("a", ClipboardItemType::text, "alpha");
  auto b = item("b", ClipboardItemType::text, "beta");
  auto c = item("c", ClipboardItemType::text, "gamma");
  // The rows are header 0, a 1, b 2 and c 3, so an edit of b should name row 2.
  model.setItems(nullptr, list({a, b, c}));
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  auto edited = b.copyWith({.content = std::string("beta, edited")});
  model.setItems(nullptr, list({a, edited, c}));
  EXPECT_EQ(resets.count(), 0);
  ASSERT_EQ(changes.count(), 1);
  // The single dataChanged starts and ends at row 2, so only the edited row is announced and there
  // is no reset.
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 2);
  EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 2);
  EXPECT_EQ(model.index(2).data().toString(), "beta, edited");

  // An equal list (a new copy) announces nothing.
  model.setItems(nullptr, list({a, edited, c}));
  // Items are compared by value, not by list identity, so rebuilding an equal list emits no
  // dataChanged.
  EXPECT_EQ(changes.count(), 1);

  // A move between sections, a new item or a new order is a new sequence.
  model.setItems(list({c}), list({a, edited}));
  // Moving c into the pinned section changes the row sequence, so the model resets instead of
  // naming rows.
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(keys(model), (std::vector<std::string>{"header:Pinned", "pinned:c", "header:Recent",
                                                   "recent:a", "recent:b"}));

  // Edits in either section name their own rows.
  auto pinnedEdit = c.copyWith({.content = std::string("gamma, edited")});
  auto recentEdit = a.copyWith({.content = std::string("alpha, edited")});
  // The rows are now header 0, c 1, header 2, a 3 and b 4. The edits at rows 1 and 3 each get
  // their own dataChanged rather than one range that covers the untouched header at 2.
  model.setItems(list({pinnedEdit}), list({recentEdit, edited}));
  EXPECT_EQ(resets.count(), 1);
  ASSERT_EQ(changes.count(), 3);
  EXPECT_EQ(changes[1][0].value<QModelIndex>().row(), 1);
  EXPECT_EQ(changes[2][0].value<QModelIndex>().row(), 3);
  EXPECT_EQ(model.index(1).data().toString(), "gamma, edited");
  EXPECT_EQ(model.index(3).data().toString(), "alpha, edited");
}

// The list painted through the delegate, as on screen.
struct PaintedList {
  // The 30 matches the 30×30 thumbnails the image tests expect from a model built this way.
  ClipboardHistoryModel model{30};
  ClipboardItemTileDelegate delegate;
  ClipboardHistoryListView view;

  // The delegate shares the clock the test advances, so time texts change under test control.
  explicit PaintedList(std::shared_ptr<foundation::Clock> clock) : delegate(std::move(clock)) {
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    // A fixed size lets two lists' grabs be compared pixel for pixel.
    view.resize(640, 420);
  }
  QImage show(ClipboardItemList pinned, ClipboardItemList recent) {
    model.setItems(std::move(pinned), std::move(recent));
    // Laying out the items synchronously makes the grab show the new rows without waiting for the
    // event loop.
    view.doItemsLayout();
    return view.grab().toImage();
  }
};

TEST(HistoryListPaint, RowsPaintedFromKeptShapingsAreThoseOfAFreshPaint) {
  // What one paint keeps for the next (shaped lines, drawn boxes and badges) must follow a
  // capture that moves every row, an edit under the same id, a new time text and a new theme.
  auto clock = std::make_shared<foundation::FakeClock>();
  // Three hundred wide letters force the first line to be cut with an ellipsis.
  auto a = item("a", ClipboardItemType::text, std::string(300, 'w') + " a long line", 3);
  auto b = item("b", ClipboardItemType::url, "https://example.org/b", 30);
  auto c = item("c", ClipboardItemType::text, "first line\nsecond line", 60 * 30);
  auto pin = item("p", ClipboardItemType::text, "pinned", 2);
  pin.isPinned = true;
  // This list lives through every case and keeps its shapings, while each case builds a fresh list
  // that paints only once.
  PaintedList kept(clock);
  kept.show(list({pin}), list({a, b, c}));

  auto captured = item("new", ClipboardItemType::text, "just copied", 0);
  auto edited = b.copyWith({.content = std::string("https://example.org/edited")});
  struct Case {
    const char* what;
    ClipboardItemList recent;
    bool light;
  };
  const std::vector<Case> cases = {
      {"a capture", list({captured, a, edited, c}), false},
      {"the same list in the light theme", list({captured, a, edited, c}), true},
      {"back to the first list", list({a, b, c}), false},
  };
  // QImage equality compares pixels, so any stale shaping, box or badge in the kept list fails the
  // case.
  for (const auto& k : cases) {
    // The theme is global and is applied before both paints, so the kept and fresh lists see the
    // same colours.
    applyTheme(k.light ? AppTheme::light() : AppTheme::dark());
    const QImage now = kept.show(list({pin}), k.recent);
    PaintedList fresh(clock);
    EXPECT_TRUE(now == fresh.show(list({pin}), k.recent)) << k.what;
  }
  // Later, every time text is another one.
  clock->advance(std::chrono::hours(30));
  // The kept list still holds time texts shaped before the clock moved, and it must replace them.
  const QImage later = kept.show(list({pin}), list({a, b, c}));
  PaintedList fresh(clock);
  EXPECT_TRUE(later == fresh.show(list({pin}), list({a, b, c})));
  // Restores the dark theme, since applyTheme changes state that outlives this test.
  applyTheme(AppTheme::dark());
}

TEST(HistoryListView, RowsOfALiveListAreLaidOutAsTheRowsOfItsItems) {
  // A live list's facts (pinned items, pictures) stand in for its items: the split and the
  // layout must be those of a plain list with the same items, at the delegate's heights.
  auto pinnedText = item("p1", ClipboardItemType::text, "pinned text");
  pinnedText.isPinned = true;
  auto pinnedImage = imageItem("p2", png(20, 20));
  pinnedImage.isPinned = true;
  auto file = item("f", ClipboardItemType::file, "/tmp/shot.png");
  file.filePath = "/tmp/shot.png";
  auto doc = item("d", ClipboardItemType::file, "/tmp/notes.pdf");
  doc.filePath = "/tmp/notes.pdf";
  // Source order is t1, p1, i, f, p2, d, u, e. p1 and p2 are pinned, and e has no bytes.
  const std::vector<ClipboardItem> items = {
      item("t1", ClipboardItemType::text, "one"),
      pinnedText,
      imageItem("i", png(20, 20)),
      file,
      pinnedImage,
      doc,
      item("u", ClipboardItemType::url, "https://example.org"),
      item("e", ClipboardItemType::image, "")};  // an image without bytes shows as text

  const auto ids = [](const ItemSlice& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); ++i) out.push_back(s[i].id);
    return out;
  };
  // Lays out a slice of the source and returns the pinned ids, the recent ids and each row's
  // rectangle, so a live list and a plain list can be compared as one tuple.
  const auto layout = [&](ClipboardItemList source, std::size_t skip) {
    // A slice that leaves out the first items, as a search result does.
    ItemSlice all(std::move(source));
    // find_if returns items.begin()+skip when no id matches, so an item is kept only if it is not
    // among the first skip items. With skip 2, t1 and p1 drop out and only p2 stays pinned.
    const ItemSlice shown = all.where([&](const ClipboardItem& i) {
      return std::find_if(items.begin(), items.begin() + long(skip), [&](const ClipboardItem& s) {
               return s.id == i.id;
             }) == items.begin() + long(skip);
    });
    const auto [pinned, recent] = splitPinned(shown);
    auto clock = std::make_shared<foundation::FakeClock>();
    PaintedList painted(clock);
    // A viewport shorter than the rows forces scrolling, and showing the view gives it real
    // geometry for visualRect and indexAt.
    painted.view.resize(640, 200);
    painted.view.show();
    painted.model.setItems(pinned, recent);
    painted.view.doItemsLayout();
    std::vector<QRect> rects;
    int bottom = -1;
    for (int r = 0; r < painted.model.rowCount(); ++r) {
      const QModelIndex at = painted.model.index(r);
      const QRect rect = painted.view.visualRect(at);
      // QRect::bottom is top+height-1, so each row must start one pixel below the last. Starting
      // from -1 puts the first row at 0, leaving no gaps or overlaps.
      EXPECT_EQ(rect.top(), bottom + 1) << "row " << r;
      // Row heights come from the delegate, so image, file and text rows may differ, and the view
      // must use them unchanged.
      EXPECT_EQ(rect.height(), painted.delegate.sizeHint(QStyleOptionViewItem(), at).height())
          << "row " << r;
      // Hit-testing each row's centre must find that same row, so indexAt agrees with visualRect.
      EXPECT_EQ(painted.view.indexAt(rect.center()).row(), r);
      bottom = rect.bottom();
      rects.push_back(rect);
    }
    // The last row scrolled into view ends inside the viewport.
    const QModelIndex last = painted.model.index(painted.model.rowCount() - 1);
    painted.view.scrollTo(last);
    EXPECT_LE(painted.view.visualRect(last).bottom(), painted.view.viewport()->height());
    // A nonzero scroll value proves the content was taller than the viewport and the scroll really
    // happened.
    EXPECT_GT(painted.view.verticalScrollBar()->value(), 0);
    return std::make_tuple(ids(pinned), ids(recent), rects);
  };
  for (const std::size_t skip : {0u, 2u}) {
    std::vector<ItemList::Shared> rows;
    // Each item is wrapped in a shared pointer so the live list is built from the same items as
    // the plain list.
    for (const ClipboardItem& i : items) rows.push_back(std::make_shared<const ClipboardItem>(i));
    const ClipboardItemList liveList = liveItemList(std::move(rows));
    // A live list must carry facts, so the comparison exercises the facts path and not a plain
    // fallback.
    ASSERT_NE(factsOf(liveList), nullptr);
    const auto live = layout(liveList, skip);
    const auto plain = layout(list(items), skip);
    EXPECT_EQ(live, plain) << "skipping " << skip;
  }
  // With nothing skipped, the pinned section keeps source order: p1, then p2.
  EXPECT_EQ(std::get<0>(layout(list(items), 0)), (std::vector<std::string>{"p1", "p2"}));
}

// Which rows were painted hovered.
class HoverRecorder : public ClipboardItemTileDelegate {
 public:
  using ClipboardItemTileDelegate::ClipboardItemTileDelegate;
  // Records each row painted with State_MouseOver. hovered is mutable because paint is const.
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (option.state & QStyle::State_MouseOver) hovered.insert(index.row());
    ClipboardItemTileDelegate::paint(p, option, index);
  }
  mutable std::set<int> hovered;
};

TEST(HistoryListView, TheRowUnderThePointerIsPaintedHovered) {
  ClipboardHistoryModel model(30);
  HoverRecorder delegate(std::make_shared<foundation::FakeClock>());
  ClipboardHistoryListView view;
  view.setModel(&model);
  view.setItemDelegate(&delegate);
  view.resize(640, 200);
  view.show();
  std::vector<ClipboardItem> items;
  for (int i = 0; i < 20; ++i)
    items.push_back(item("i" + std::to_string(i), ClipboardItemType::text, "row"));
  model.setItems(nullptr, list(items));
  view.doItemsLayout();
  // Sends the hover event, clears the record and grabs the viewport to force a paint at once, then
  // returns the rows that were painted hovered.
  const auto hoveredAfter = [&](QEvent::Type type, QPoint at) {
    QHoverEvent event(type, at, at);
    QCoreApplication::sendEvent(view.viewport(), &event);
    delegate.hovered.clear();
    view.viewport()->grab();
    return delegate.hovered;
  };
  // Only the recent section is shown, so row 0 is its header and row 3 is an item.
  const QRect third = view.visualRect(model.index(3));
  ASSERT_EQ(view.indexAt(third.center()).row(), 3);
  EXPECT_EQ(hoveredAfter(QEvent::HoverEnter, third.center()), std::set<int>{3});
  const QRect second = view.visualRect(model.index(2));
  EXPECT_EQ(hoveredAfter(QEvent::HoverMove, second.center()), std::set<int>{2});
  // Scrolled under a pointer that stays, the row that came under it is the hovered one.
  view.verticalScrollBar()->setValue(view.visualRect(model.index(1)).top() +
                                     view.verticalScrollBar()->value());
  // The scroll moves row 1's top to the viewport's top and sends no hover event, so the view must
  // find the row under the still pointer on its own. The next assertion shows that row is 3.
  delegate.hovered.clear();
  view.viewport()->grab();
  EXPECT_EQ(view.indexAt(second.center()).row(), 3);
  EXPECT_EQ(delegate.hovered, std::set<int>{3});
  // After HoverLeave no row is painted hovered.
  EXPECT_TRUE(hoveredAfter(QEvent::HoverLeave, {}).empty());
}

// Counts delegate paint calls, so a test can tell which rows were repainted rather than moved. The
// counter is mutable because paint is const.
class PaintCounter : public ClipboardItemTileDelegate {
 public:
  using ClipboardItemTileDelegate::ClipboardItemTileDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    ++painted;
    ClipboardItemTileDelegate::paint(p, option, index);
  }
  mutable int painted = 0;
};

TEST(HistoryListView, RowsMovedOnScreenByANewListShowWhatAFullPaintShows) {
  // A new list whose rows are those on screen moved down moves their pixels: what is on
  // screen must then be what painting every row gives, also after the time texts changed or
  // with a row hovered, and when the rows move otherwise.
  auto clock = std::make_shared<foundation::FakeClock>();
  ClipboardHistoryModel model(30);
  PaintCounter delegate(clock);
  ClipboardHistoryListView view;
  view.setModel(&model);
  view.setItemDelegate(&delegate);
  view.resize(640, 420);
  view.show();
  std::vector<ClipboardItem> items;
  for (int i = 0; i < 12; ++i)
    items.push_back(item("i" + std::to_string(i), ClipboardItemType::text,
                         "row number " + std::to_string(i), 2 + 3 * i));
  auto pin = item("p", ClipboardItemType::text, "pinned", 1);
  pin.isPinned = true;
  // Grabbing from the screen returns the window's actual pixels, including rows moved by
  // scrolling. QWidget::grab would instead render every row again and hide a wrong move.
  const auto onScreen = [&]() {
    // Lets pending updates paint before the screen is read.
    QCoreApplication::processEvents();
    return view.windowHandle()->screen()->grabWindow(view.winId()).toImage();
  };
  const auto fullPaint = [&]() {
    // repaint paints every visible row at once, giving the reference image.
    view.viewport()->repaint();
    return onScreen();
  };
  // Puts a new item on top and drops the oldest, so the list stays at twelve items and every older
  // row moves down by one row. The paint counter is reset just before the new list arrives.
  const auto capture = [&](const std::string& id, ClipboardItemList pinned) {
    items.insert(items.begin(), item(id, ClipboardItemType::text, "copied " + id, 0));
    items.pop_back();
    delegate.painted = 0;
    model.setItems(std::move(pinned), list(items));
  };
  model.setItems(nullptr, list(items));
  view.doItemsLayout();
  // The screen needs every row painted before the first capture can move them.
  fullPaint();

  capture("a", nullptr);
  QImage now = onScreen();
  // Only the new row is painted; the others arrive as moved pixels.
  EXPECT_EQ(delegate.painted, 1) << "only the new row is painted";
  EXPECT_TRUE(now == fullPaint()) << "a capture";

  clock->advance(std::chrono::hours(30));  // every time text is another one
  capture("b", nullptr);
  now = onScreen();
  // Once the time texts change, moved rows can no longer be reused as they are, so more than one
  // row is painted.
  EXPECT_GT(delegate.painted, 1);
  EXPECT_TRUE(now == fullPaint()) << "new time texts";

  // Hovers row 3 before the capture, so the hover look must end up on the row that is under the
  // pointer after the move.
  QHoverEvent enter(QEvent::HoverEnter, view.visualRect(model.index(3)).center(), {});
  QCoreApplication::sendEvent(view.viewport(), &enter);
  fullPaint();
  capture("c", nullptr);
  EXPECT_TRUE(onScreen() == fullPaint()) << "a hovered row";

  // The first pinned item adds two headers above the recent rows, so the rows shift by more than
  // one item.
  capture("d", list({pin}));
  EXPECT_TRUE(onScreen() == fullPaint()) << "a pinned item above";
  capture("e", list({pin}));
  now = onScreen();
  // With the pinned section already shown, only the new row and what moves below the second header
  // should need painting.
  EXPECT_LE(delegate.painted, 2) << "the rows below the second header move";
  EXPECT_TRUE(now == fullPaint()) << "a capture below the pinned items";

  items.erase(items.begin());  // the newest item deleted: the rows move up
  // Deleting the newest item shifts every row up, the opposite direction to a capture.
  model.setItems(list({pin}), list(items));
  EXPECT_TRUE(onScreen() == fullPaint()) << "rows moved up";
}

TEST(SpriteCache, KeepsTheRecentlyUsedWithinItsBytesAndReusesTheMemoryOfOneThatGoes) {
  // A 100×10 sprite at four bytes per pixel is 4,000 bytes, so the 10,000-byte cache holds two but
  // not three.
  const QSize row(100, 10);  // 4,000 bytes
  SpriteCache cache(10000);
  QPixmap* a = cache.add("a", row, 1.0);
  ASSERT_NE(a, nullptr);
  a->fill(Qt::red);
  // Returns the address of the pixel buffer, so the test can tell whether c reuses b's memory.
  const auto memoryOf = [](const QPixmap* p) { return std::as_const(*p).toImage().constBits(); };
  const uchar* bMemory = memoryOf(cache.add("b", row, 1.0));
  ASSERT_NE(cache.find("a"), nullptr);  // a is now the more recent
  // A third does not fit: b goes, the least recently used, and its memory comes back cleared.
  QPixmap* c = cache.add("c", row, 1.0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(cache.find("b"), nullptr);
  EXPECT_NE(cache.find("a"), nullptr);
  EXPECT_EQ(cache.count(), 2);
  // The reused buffer comes back fully transparent, not holding b's old pixels.
  EXPECT_EQ(c->toImage().pixelColor(5, 5).alpha(), 0);
  EXPECT_EQ(cache.find("a")->toImage().pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(c->size(), row);
  EXPECT_EQ(memoryOf(c), bMemory);

  // Another size is made anew; a sprite larger than the cache is not kept.
  EXPECT_EQ(cache.add("d", QSize(10, 10), 1.0)->size(), QSize(10, 10));
  // A 1000×1000 sprite needs 4,000,000 bytes, more than the whole cache, so add returns null and
  // nothing is evicted for it.
  EXPECT_EQ(cache.add("huge", QSize(1000, 1000), 1.0), nullptr);
  EXPECT_LE(cache.bytes(), cache.maxBytes());
  // A smaller bound lets the oldest go at once.
  cache.setMaxBytes(4000);
  EXPECT_LE(cache.bytes(), 4000);
  EXPECT_EQ(cache.count(), 1);
  EXPECT_NE(cache.find("d"), nullptr);
}

TEST(ClipboardHistoryModel, DecodesEachImageOnceAcrossNewLists) {
  Model model(30);
  const auto small = png(64, 40);
  // This image is small enough to be decoded inline.
  ASSERT_LE(small.size(), ClipboardImageCache::kInlineDecodeBytes);
  auto photo = imageItem("img", small);
  auto broken = imageItem("bad", foundation::Bytes{1, 2, 3, 4});
  auto noBytes = item("empty", ClipboardItemType::image, "");
  // The rows are header 0, photo 1, broken 2, noBytes 3 and text 4.
  model.setItems(nullptr, list({photo, broken, noBytes, item("t", ClipboardItemType::text, "x")}));

  const QImage thumb = model.index(1).data(Model::ThumbnailRole).value<QImage>();
  ASSERT_FALSE(thumb.isNull());
  // A 64×40 picture comes back as a 30×30 thumbnail.
  EXPECT_EQ(thumb.size(), QSize(30, 30));
  // Bytes that are not a picture mark the row as failed rather than leaving it pending.
  EXPECT_TRUE(model.index(2).data(Model::ImageFailedRole).toBool());
  EXPECT_TRUE(model.index(3).data(Model::ThumbnailRole).value<QImage>().isNull());
  EXPECT_EQ(model.index(3).data().toString(), "");  // an image without bytes shows its text
  // Only photo and broken are decoded. The image without bytes and the text item cost no decode.
  EXPECT_EQ(model.images().decodeCount(), 2);

  // New lists with the same items, a new order, other items: nothing decoded again.
  model.setItems(nullptr, list({photo, broken, noBytes}));
  model.setItems(list({photo}), list({item("n", ClipboardItemType::text, "new"), broken}));
  for (int r = 0; r < model.rowCount(); ++r) model.index(r).data(Model::ThumbnailRole);
  EXPECT_EQ(model.images().decodeCount(), 2);

  // Changed content under the same id is decoded again.
  auto repainted = photo.copyWith({.contentHash = std::string("other")});
  repainted.imageBytes = png(64, 40, Qt::black, Qt::white);
  // The repainted item is now the only pinned row, at row 1 under its header.
  model.setItems(list({repainted}), nullptr);
  model.index(1).data(Model::ThumbnailRole);
  EXPECT_EQ(model.images().decodeCount(), 3);
}

TEST(ClipboardHistoryModel, DecodesLargeImagesAndFilesOffTheUiThread) {
  test_support::TempDir dir;
  const std::string path = dir.file("shot.png");
  {
    const auto bytes = png(80, 80);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes a real PNG so the file item has a picture on disk to decode.
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  }
  auto file = item("file", ClipboardItemType::file, path);
  file.filePath = path;
  auto doc = item("doc", ClipboardItemType::file, "/tmp/report.pdf");
  doc.filePath = "/tmp/report.pdf";
  const auto large = png(1600, 1200);
  // This image exceeds the inline limit, so it is decoded off the UI thread.
  ASSERT_GT(large.size(), ClipboardImageCache::kInlineDecodeBytes);
  Model model(30);
  model.setItems(nullptr, list({imageItem("big", large), file, doc}));
  // The spy is attached after setItems, so it counts only decode completions.
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  // Nothing yet: the first look starts the decoding and shows the placeholder.
  EXPECT_TRUE(model.index(1).data(Model::ThumbnailRole).value<QImage>().isNull());
  // The row is pending, not failed.
  EXPECT_FALSE(model.index(1).data(Model::ImageFailedRole).toBool());
  model.index(2).data(Model::ThumbnailRole);
  // A PDF path is not treated as an image, so it yields no thumbnail and no decode.
  EXPECT_TRUE(model.index(3).data(Model::ThumbnailRole).value<QImage>().isNull());  // not an image
  // Each finished background decode announces its row once, so two signals mean both decodes are
  // done.
  ASSERT_TRUE(test_support::waitUntil([&]() { return changes.count() >= 2; }));
  EXPECT_EQ(model.index(1).data(Model::ThumbnailRole).value<QImage>().size(), QSize(30, 30));
  EXPECT_EQ(model.index(2).data(Model::ThumbnailRole).value<QImage>().size(), QSize(30, 30));
  std::set<int> rows;
  for (const auto& change : changes) rows.insert(change[0].value<QModelIndex>().row());
  // Only the image row and the image-file row are announced.
  EXPECT_EQ(rows, (std::set<int>{1, 2}));
  EXPECT_EQ(model.images().decodeCount(), 2);
}

// A picture beyond the decoding budget is known by its size at once, without a decoding; the
// others are decoded a few at a time however many rows ask for them.
TEST(ClipboardHistoryModel, KnowsHugePicturesByTheirSizeAndDecodesAFewAtATime) {
  const QByteArray huge = test_support::greyPng(20000, 20000);
  std::vector<ClipboardItem> items{imageItem("huge", foundation::Bytes(huge.begin(), huge.end()))};
  for (int i = 0; i < 5; ++i)
    items.push_back(imageItem("large" + std::to_string(i), png(1600, 1200 + i)));
  Model model(30);
  model.setItems(nullptr, list(items));

  // The huge picture's size is known without decoding it, so the row can show its dimensions at
  // once.
  const auto placeholder = model.thumbnailAt(1);
  EXPECT_TRUE(placeholder.tooLarge);
  EXPECT_FALSE(placeholder.failed);
  EXPECT_TRUE(placeholder.image.isNull());
  EXPECT_EQ(placeholder.size, QSize(20000, 20000));
  EXPECT_EQ(placeholder.dimensions(), QString::fromUtf8("20000 × 20000"));
  // The running and waiting counts belong to the class, so zero here means no decode began
  // anywhere.
  EXPECT_EQ(ItemImageDecoder::running() + ItemImageDecoder::waiting(), 0) << "nothing decoded";

  // Five large pictures are requested together, but only kConcurrentDecodes of them start and the
  // rest queue.
  for (int row = 2; row < model.rowCount(); ++row) model.thumbnailAt(row);
  EXPECT_EQ(ItemImageDecoder::running(), ItemImageDecoder::kConcurrentDecodes);
  EXPECT_EQ(ItemImageDecoder::waiting(), 5 - ItemImageDecoder::kConcurrentDecodes);
  // Polls thumbnailAt until every large row has its image, which shows the queued decodes also
  // ran.
  ASSERT_TRUE(test_support::waitUntil([&]() {
    for (int row = 2; row < model.rowCount(); ++row)
      if (model.thumbnailAt(row).image.isNull()) return false;
    return true;
  }));
  EXPECT_EQ(model.thumbnailAt(2).image.size(), QSize(30, 30));
  // size reports the source picture's dimensions, not the thumbnail's.
  EXPECT_EQ(model.thumbnailAt(2).size, QSize(1600, 1200));
  EXPECT_EQ(model.images().decodeCount(), 6);
}

TEST(LineCutter, CutsToTheWidthWithAnEllipsisAndLeavesWhatFits) {
  const QFont font = AppTextStyle::bodySmall().font();
  const LineCutter cutter(font);
  const QFontMetricsF fm(font);
  const QString ellipsis(QChar(0x2026));
  struct Case {
    const char* what;
    QString text;
    bool tight = true;  // Qt's own cut of a tab leaves room, as it measures tabs its own way
  };
  const std::vector<Case> cases = {
      {"a long Latin line", QString("Copied text: lorem ipsum dolor sit amet, ").repeated(20)},
      {"wide letters", QString("WMWMWMWMWMWM").repeated(20)},
      {"accents", QString::fromUtf8("Ça déjà été créé à côté ").repeated(20)},
      {"another script", QString::fromUtf8("剪贴板历史记录").repeated(40)},
      {"a tab", QString("column one\tcolumn two ").repeated(20), false},
  };
  // Every case is long enough to be cut at all three widths, so each result must end with the
  // ellipsis.
  for (const int width : {40, 180, 400}) {
    for (const auto& k : cases) {
      const QString shown = cutter.cut(k.text, width);
      SCOPED_TRACE(std::string(k.what) + " at " + std::to_string(width));
      ASSERT_TRUE(shown.endsWith(ellipsis));
      const QString kept = shown.chopped(1);
      // The kept text is a prefix of the input, so the cut takes only from the end.
      EXPECT_TRUE(k.text.startsWith(kept));
      // It fits (up to the pixel kerning may add), and one character more would not.
      EXPECT_LE(fm.horizontalAdvance(shown), width + 1.0);
      if (k.tight) {
        // The tightness check: one more character plus the ellipsis must overflow, within two
        // pixels of slack.
        EXPECT_GT(fm.horizontalAdvance(k.text.left(kept.size() + 1) + ellipsis), width - 2.0);
      }
    }
  }
  // Text that fits comes back unchanged without an ellipsis, and empty text stays empty.
  EXPECT_EQ(cutter.cut("short", 400), "short");
  EXPECT_EQ(cutter.cut("", 400), "");
}

TEST(TileTexts, PreviewOfAHugeTextReadsOnlyItsStart) {
  // Twenty MiB of content, far more than the preview reads.
  auto huge = item("h", ClipboardItemType::text, std::string(20 * 1024 * 1024, 'x'));
  huge.content.replace(510, 3, "\xC3\xA9\xC3");  // a two-byte letter, then a cut one
  const QString line = previewLine(huge);
  // The preview is bounded at 512 characters however large the content is.
  EXPECT_LE(line.size(), 512);
  // The bytes before 510 are one character each, so the whole two-byte letter must show as the
  // single character at index 510.
  EXPECT_EQ(line.mid(510, 1), QString::fromUtf8("\xC3\xA9"));
}

TEST(TileTexts, PreviewIsTheFirstLine) {
  const struct {
    std::string content;
    QString line;
  } cases[] = {
      {"one line", "one line"},
      {"first line\nsecond line\nthird", QString("first line") + QChar(0x2026)},
      {"windows line\r\nnext", QString("windows line") + QChar(0x2026)},
      {"  indented\tcode", "  indented\tcode"},
      {"\nafter an empty line", QString(QChar(0x2026))},
      {"echoed with a final line break\n", "echoed with a final line break"},
      {"then blank lines\r\n\n  \n", "then blank lines"},
  };
  // Trailing line breaks and blank lines add no ellipsis. An empty first line followed by text
  // gives only the ellipsis, \r\n counts as a line break, and leading spaces and tabs stay.
  for (const auto& c : cases)
    EXPECT_EQ(previewLine(item("t", ClipboardItemType::text, c.content)), c.line) << c.content;
}

TEST(TileTexts, BadgeLabelsAndSentenceCase) {
  const TileTexts texts = TileTexts::defaults();
  // The same text item gets "Snippet" when the second argument is true and "Text" when false.
  // Unknown types get no badge.
  EXPECT_EQ(texts.typeBadge(item("a", ClipboardItemType::url, "x"), true), "Link");
  EXPECT_EQ(texts.typeBadge(item("a", ClipboardItemType::text, "x"), true), "Snippet");
  EXPECT_EQ(texts.typeBadge(item("a", ClipboardItemType::text, "x"), false), "Text");
  EXPECT_EQ(texts.typeBadge(item("a", ClipboardItemType::html, "x"), false), "Html");
  EXPECT_EQ(texts.typeBadge(item("a", ClipboardItemType::unknown, "x"), false), "");
  // sentenceCase keeps only the first letter capitalized, turns an all-caps word into "Pinned" and
  // drops a trailing "...".
  EXPECT_EQ(sentenceCase("Retention Days"), "Retention days");
  EXPECT_EQ(sentenceCase("Append to Clipboard"), "Append to clipboard");
  EXPECT_EQ(sentenceCase("PINNED"), "Pinned");
  EXPECT_EQ(sentenceCase("Loading link preview..."), "Loading link preview");
}

}  // namespace
}  // namespace corvane
