/*
 * Widget tests of the clipboard history screen and of its parts (details panel, link preview,
 * retention badge, edit page, spinner and source-app privacy control), run against ScreenFixture's
 * real cubits and fakes. Time moves only when the fake clock is advanced and then settle or frame
 * runs, so debounce, double-click, slide, fade and linger timings are stepped exactly. Screen
 * builds a ClipboardView in a shown window. at builds items dated from the fake clock. rowKeys
 * reads the model's key role, so headers and items can be compared as plain strings. Each test
 * builds its own ScreenFixture.
 */
#include <gtest/gtest.h>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/settings/presentation/pages/ignored_apps_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "corvane/core/settings/incognito_mode_toggle_button.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/core/widgets/storage_notice.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/core/widgets/transient_scroll_bar.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_edit_page.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_view.h"
#include "corvane/features/clipboard/presentation/widgets/cached_clipboard_image.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_badge.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_details_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"
#include "corvane/features/clipboard/presentation/widgets/history_tile_texts.h"
#include "corvane/features/clipboard/presentation/widgets/link_preview_widget.h"
#include "corvane/features/clipboard/presentation/widgets/retention_warning_badge.h"
#include "corvane/features/clipboard/presentation/widgets/search_field.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/corvane/features/clipboard/presentation/history_screen_fixture.h"
#include "tests/fakes/fake_clock.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ScreenFixture = ::history_test::ScreenFixture;

// Dates the item from the fixture's fake clock instead of the fixed instant used by
// history_test::item, so an age the cubits measure against that clock equals minutesAgo.
ClipboardItem at(ScreenFixture& f, const std::string& id, ClipboardItemType type,
                 const std::string& content, bool pinned = false, int minutesAgo = 5) {
  ClipboardItem i = history_test::item(id, type, content, minutesAgo);
  i.createdAt = f.clock->now().subtract(std::chrono::minutes(minutesAgo));
  i.updatedAt = i.createdAt;
  i.isPinned = pinned;
  // Replaces the id-based hash with the one ClipboardDetailCubit computes from content and type,
  // so two items with the same text and type get the same hash.
  i.contentHash = ClipboardDetailCubit::computeContentHash(content, std::nullopt, std::nullopt,
                                                           std::nullopt, type);
  return i;
}

// A text copied from the application "Editor".
ClipboardItem fromEditor(ScreenFixture& f) {
  ClipboardItem text = at(f, "t", ClipboardItemType::text, "hello");
  // Gives the item a source app, which the details panel's Source row and the privacy control
  // read.
  text.metadata =
      foundation::Json{{"source_app", {{"bundle_id", "org.example.Editor"}, {"name", "Editor"}}}};
  return text;
}

// Keys read like "header:Pinned" or "recent:r": headers by their title, items by their section and
// id.
std::vector<std::string> rowKeys(const ClipboardHistoryModel& model) {
  std::vector<std::string> out;
  for (int r = 0; r < model.rowCount(); ++r)
    out.push_back(
        model.data(model.index(r), ClipboardHistoryModel::KeyRole).toString().toStdString());
  return out;
}

struct Screen {
  ScreenFixture& f;
  // The window owns the view as its child, so both are freed together when the Screen goes.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  ClipboardView* view;
  // Window and view share a fixed 900 x 640 size, so geometry checks such as the panel's right
  // edge have known values.
  explicit Screen(ScreenFixture& fixture) : f(fixture) {
    view = new ClipboardView(f.deps(), window.get());
    window->resize(900, 640);
    view->resize(900, 640);
    window->show();
    f.settle();
  }
  int rowOf(const std::string& id) const { return view->model()->rowOf(id); }
  // Advancing a full double-click interval lets the single click count as a selection; the further
  // 200 ms lets the panel finish sliding in, as the 1.0 panel value checked at 470 shows.
  void openPanelFor(const std::string& id) {
    view->clickRow(rowOf(id));
    f.clock->advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    f.settle();
    f.clock->advance(200ms);
    f.settle();
  }
};

TEST(HistoryScreen, SectionsEmptyStatesAndTheListKey) {
  ScreenFixture f;
  Screen s(f);
  EXPECT_TRUE(s.view->showsEmptyState());
  EXPECT_EQ(s.view->emptyMessage(), "Your clipboard items will appear here.");
  // With no search and no filter, the key reads false and unknown.
  EXPECT_EQ(s.view->listKey(), "list_false_ClipboardItemType.unknown");

  // Only the Pinned section appears; no Recent header is shown while that section is empty.
  f.show({at(f, "p", ClipboardItemType::text, "pinned one", true)});
  EXPECT_FALSE(s.view->showsEmptyState());
  EXPECT_EQ(rowKeys(*s.view->model()), (std::vector<std::string>{"header:Pinned", "pinned:p"}));

  // show appends, so p stays and r adds the Recent section.
  f.show({at(f, "r", ClipboardItemType::url, "https://example.org", false, 1)});
  EXPECT_EQ(rowKeys(*s.view->model()),
            (std::vector<std::string>{"header:Pinned", "pinned:p", "header:Recent", "recent:r"}));

  // A query that matches nothing empties the list and switches to the no-results message.
  f.search->search("nothing matches this");
  f.settle();
  EXPECT_TRUE(s.view->showsEmptyState());
  EXPECT_EQ(s.view->emptyMessage(), "No results found");
  EXPECT_EQ(s.view->listKey(), "list_true_ClipboardItemType.unknown");

  f.search->clear();
  f.search->setFilterType(ClipboardItemType::url);
  f.settle();
  EXPECT_EQ(rowKeys(*s.view->model()), (std::vector<std::string>{"header:Recent", "recent:r"}));
  // After clear() the key's flag stays true once a type filter is set, and the key names that
  // filter.
  EXPECT_EQ(s.view->listKey(), "list_true_ClipboardItemType.url");
  f.search->setFilterType(ClipboardItemType::unknown);
  f.settle();
  // The unknown filter shows every type again: two headers and two items.
  EXPECT_EQ(rowKeys(*s.view->model()).size(), 4u);
}

// While the window is hidden the list holds no rows (nor the items they showed); showing it
// again shows the history as it is then.
TEST(HistoryScreen, CapturesWhileTheWindowIsHiddenShowOnceItIsShownAgain) {
  ScreenFixture f;
  Screen s(f);
  f.show({at(f, "a", ClipboardItemType::text, "alpha")});
  ASSERT_EQ(rowKeys(*s.view->model()), (std::vector<std::string>{"header:Recent", "recent:a"}));
  // A weak reference to the list the clipboard state holds now; once it expires, no model or state
  // still keeps that list alive.
  std::weak_ptr<const ItemList> shown = f.clipboard->state().clipboardItems.value()->source();

  s.window->hide();
  f.show({at(f, "b", ClipboardItemType::text, "beta", false, 1)});
  f.show({at(f, "c", ClipboardItemType::text, "gamma", false, 0)});
  // Hidden, the model shows no rows even though the store holds three items.
  EXPECT_EQ(s.view->model()->rowCount(), 0);
  EXPECT_TRUE(shown.expired());

  s.window->show();
  f.settle();
  // Newest first: c (0 minutes), b (1), a (5).
  EXPECT_EQ(rowKeys(*s.view->model()),
            (std::vector<std::string>{"header:Recent", "recent:c", "recent:b", "recent:a"}));
  EXPECT_FALSE(s.view->showsEmptyState());
}

TEST(HistoryScreen, ASingleClickSelectsOnlyOnceItCannotBeADoubleClick) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "alpha")});
  Screen s(f);
  s.view->clickRow(s.rowOf("a"));
  f.settle();
  // Straight after the click nothing is selected, because a second click could still turn it into
  // a double click.
  EXPECT_FALSE(f.detail->state().hasClipboardItem());
  // Once a full double-click interval has passed on the fake clock, the pending click becomes a
  // selection.
  f.clock->advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
  f.settle();
  ASSERT_TRUE(f.detail->state().hasClipboardItem());
  // While the panel is open, the list underneath takes no input.
  EXPECT_FALSE(s.view->contentTakesInput());
  f.clock->advance(200ms);
  f.settle();
  // 200 ms after selection the panel has fully slid in, with its right edge flush with the view's.
  EXPECT_DOUBLE_EQ(s.view->panelValue(), 1.0);
  EXPECT_EQ(s.view->panel()->geometry().right(), s.view->width() - 1);
  EXPECT_TRUE(s.view->barrier()->barrierShown());

  // A click on the dimmed list closes the panel.
  QTest::mouseClick(s.view->barrier(), Qt::LeftButton, {}, QPoint(50, 300));
  f.settle();
  EXPECT_FALSE(f.detail->state().hasClipboardItem());
  EXPECT_EQ(s.view->panel()->item().id, "a") << "the item stays while the panel slides out";
  f.clock->advance(200ms);
  f.settle();
  EXPECT_DOUBLE_EQ(s.view->panelValue(), 0.0);
  EXPECT_FALSE(s.view->barrier()->barrierShown());
  EXPECT_TRUE(s.view->contentTakesInput());
}

TEST(HistoryScreen, DoubleClickPastesIntoTheRememberedApplicationAndTheOutcomeIsShown) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "alpha")});
  Screen s(f);

  // No remembered application, or a blank one: nothing.
  s.view->doubleClickRow(s.rowOf("a"));
  // A bundle id made only of spaces counts as blank, so it also leads to no paste.
  f.window->frontmost = SourceApp{"  ", "Blank", std::nullopt};
  s.view->doubleClickRow(s.rowOf("a"));
  f.settle();
  EXPECT_TRUE(f.paste->pastes.empty());

  f.window->frontmost = SourceApp{"org.example.Editor", "Editor", std::nullopt};
  // The click before the double click is its first press. The five 100 ms frames give the paste
  // sequence time to run its post-frame steps and tasks.
  s.view->clickRow(s.rowOf("a"));
  s.view->doubleClickRow(s.rowOf("a"));
  for (int i = 0; i < 5; ++i) {
    f.clock->advance(100ms);
    f.frame();
  }
  EXPECT_EQ(f.paste->pastes, std::vector<std::string>{"org.example.Editor"});
  EXPECT_FALSE(f.detail->state().hasClipboardItem()) << "the double click's first click selected";
  // The window is hidden once, for the successful paste.
  EXPECT_EQ(f.window->count("hide"), 1);
  EXPECT_EQ(SnackBars::current(s.view), nullptr);

  // With the paste failing, the window is not hidden again and a snack bar says what went wrong.
  f.paste->error = "no access";
  s.view->doubleClickRow(s.rowOf("a"));
  for (int i = 0; i < 5; ++i) {
    f.clock->advance(100ms);
    f.frame();
  }
  EXPECT_EQ(f.window->count("hide"), 1);
  ASSERT_NE(SnackBars::current(s.view), nullptr);
}

TEST(HistoryScreen, MenuActionsReachTheirHolders) {
  ScreenFixture f;
  ClipboardItem file = at(f, "f", ClipboardItemType::file, "report.pdf");
  file.filePath = "/home/u/report.pdf";
  ClipboardItem noPath = at(f, "n", ClipboardItemType::file, "gone");
  // j is a pinned javascript: link and noPath a file item without a path; both exercise the
  // refusal and empty-value cases below.
  f.show({at(f, "t", ClipboardItemType::text, "alpha", false, 4),
          at(f, "u", ClipboardItemType::url, "example.org/page", false, 3),
          at(f, "j", ClipboardItemType::url, "javascript:alert(1)", true, 2), file, noPath});
  Screen s(f);
  const auto item = [&](const std::string& id) {
    return *s.view->model()->entryAt(s.rowOf(id)).item;
  };
  using A = ClipboardMenuAction;

  s.view->runMenuAction(A::openLink, item("u"), std::nullopt);
  s.view->runMenuAction(A::openLink, item("j"), std::nullopt);
  f.settle();
  // Only the url item is opened, with https added to its bare host; the javascript: link opens
  // nothing.
  EXPECT_EQ(f.opened, std::vector<QUrl>{QUrl("https://example.org/page")});
  EXPECT_EQ(SnackBars::current(s.window.get()), nullptr) << "opened: nothing to tell";
  f.openAnswer = false;  // no browser
  s.view->runMenuAction(A::openLink, item("u"), std::nullopt);
  f.settle();
  ASSERT_NE(SnackBars::current(s.window.get()), nullptr);
  QString bar;
  for (QLabel* l : SnackBars::current(s.window.get())->findChildren<QLabel*>()) bar += l->text();
  // The snack bar's labels, joined, give the failure text with the link that failed.
  EXPECT_EQ(bar, "Could not open link https://example.org/page");

  s.view->runMenuAction(A::copyPath, item("f"), std::nullopt);
  s.view->runMenuAction(A::copyPath, item("n"), std::nullopt);
  // An item without a path still writes, as an empty string, rather than being skipped.
  EXPECT_EQ(f.written, (std::vector<QString>{"/home/u/report.pdf", ""}));

  s.view->runMenuAction(A::share, item("f"), std::nullopt);
  s.view->runMenuAction(A::share, item("u"), std::nullopt);
  s.view->runMenuAction(A::share, item("t"), std::nullopt);
  f.settle();
  // Share picks by type: a file by its path, a url and a text by their content.
  EXPECT_EQ(f.share->calls, (std::vector<std::string>{"file:/home/u/report.pdf",
                                                      "url:example.org/page", "text:alpha"}));

  // Opening the editor also selects the item in the detail cubit; the selection is cleared so the
  // later actions start without one.
  s.view->runMenuAction(A::edit, item("t"), std::nullopt);
  EXPECT_EQ(f.edited, std::vector<std::string>{"t"});
  ASSERT_TRUE(f.detail->state().hasClipboardItem());
  f.detail->clearSelection();
  f.settle();

  // t starts unpinned, so toggling upserts it with isPinned set.
  s.view->runMenuAction(A::togglePin, item("t"), std::nullopt);
  f.settle();
  ASSERT_FALSE(f.store->upserts.empty());
  EXPECT_TRUE(f.store->upserts.back().isPinned);

  s.view->runMenuAction(A::deleteItem, item("u"), std::nullopt);
  f.settle();
  EXPECT_EQ(f.store->deletes, std::vector<std::string>{"u"});

  // The app passed to the action is used rather than the window's frontmost one; four 100 ms steps
  // give the paste time to finish.
  s.view->runMenuAction(A::pasteToApp, item("t"), SourceApp{"org.example.Term", "Term", {}});
  for (int i = 0; i < 4; ++i) {
    f.clock->advance(100ms);
    f.settle();
  }
  EXPECT_EQ(f.paste->pastes, std::vector<std::string>{"org.example.Term"});

  // Shown from the snapshot without its large parts: acted on as stored.
  ClipboardItem cut = item("t");
  cut.content = "al";
  cut.partial = true;
  s.view->runMenuAction(A::share, cut, std::nullopt);
  f.settle();
  // The share uses the stored "alpha", not the cut "al" the partial copy carried.
  EXPECT_EQ(f.share->calls.back(), "text:alpha");

  s.view->runMenuAction(A::clearHistory, item("t"), std::nullopt);
  f.settle();
  EXPECT_EQ(f.store->clears, 1);
  EXPECT_TRUE(s.view->showsEmptyState()) << "pinned items go too";
}

TEST(HistoryScreen, AFailedShareIsToldInAToast) {
  ScreenFixture f;
  f.show({at(f, "t", ClipboardItemType::text, "alpha")});
  Screen s(f);
  f.share->error = "no share sheet";
  // Row 0 is the Recent header, so row 1 is the only item.
  s.view->runMenuAction(ClipboardMenuAction::share, *s.view->model()->entryAt(1).item,
                        std::nullopt);
  f.settle();
  const auto toasts = ToastOverlay::shown(s.view);
  ASSERT_EQ(toasts.size(), 1u);
  // The thrown share error ends as a single error toast instead of escaping the action.
  EXPECT_EQ(toasts[0]->kind(), ToastKind::error);
}

TEST(HistoryScreen, TheMenuOfARowOffersThePasteOfTheRememberedApplication) {
  ScreenFixture f;
  f.show({at(f, "t", ClipboardItemType::text, "alpha")});
  Screen s(f);
  f.window->frontmost = SourceApp{"org.example.Editor", "Editor", std::nullopt};
  // Row 1 is the first item, below the Recent header.
  std::unique_ptr<ClipboardContextMenu> menu(s.view->openContextMenu(1, {}, false));
  ASSERT_TRUE(menu);
  // The paste entry comes first and is labelled with the remembered app's name.
  EXPECT_EQ(menu->actionsShown().front(), ClipboardMenuAction::pasteToApp);
  EXPECT_EQ(menu->actions().front()->text(), "Paste to Editor");
}

TEST(HistoryScreen, SearchFieldAndTypeFilterDriveTheList) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "Alpha Beta", false, 3),
          at(f, "b", ClipboardItemType::text, "gamma", false, 2),
          at(f, "i", ClipboardItemType::image, "", false, 1)});
  Screen s(f);
  QTest::keyClicks(s.view->searchField()->editor(), "alp");
  // The search field waits 300 ms: at 299 ms the query is still empty.
  f.clock->advance(299ms);
  f.settle();
  EXPECT_EQ(f.search->state().query, "");
  f.clock->advance(1ms);
  f.settle();
  EXPECT_EQ(f.search->state().query, "alp");
  // "alp" matches "Alpha Beta" regardless of case, and nothing else.
  EXPECT_EQ(rowKeys(*s.view->model()), (std::vector<std::string>{"header:Recent", "recent:a"}));

  s.view->searchField()->clearButton()->click();
  f.settle();
  EXPECT_EQ(f.search->state().query, "");
  EXPECT_TRUE(s.view->searchField()->editor()->text().isEmpty()) << "search mode ended";

  std::unique_ptr<QMenu> menu(s.view->typeFilter()->buildMenu());
  QStringList labels;
  for (auto* a : menu->actions()) labels << a->text();
  // The order fixes the indices used next: 0 is All Types and 3 is Image Only.
  EXPECT_EQ(labels,
            (QStringList{"All Types", "Text Only", "Link Only", "Image Only", "File Only"}));
  // All Types is checked before any filter is chosen.
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  // Image Only leaves just the image item, whose content is empty.
  menu->actions()[3]->trigger();
  f.settle();
  EXPECT_EQ(rowKeys(*s.view->model()), (std::vector<std::string>{"header:Recent", "recent:i"}));
}

// The window as the home page has it: a button the Tab key reaches first (the sidebar's)
// beside the history tab. Keys go where the desktop sends them: to the active window, which
// hands them to its focus widget.
TEST(HistoryScreen, TypingSearchesWheneverTheWindowIsShownAndReachesTheOpenPanelInstead) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "alpha", false, 3),
          at(f, "b", ClipboardItemType::text, "beta", false, 2)});
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* sidebar = new QPushButton("Fold", &window);
  row->addWidget(sidebar);
  auto* view = new ClipboardView(f.deps(), &window);
  row->addWidget(view, 1);
  window.resize(1100, 640);
  // Activation comes after showing, so key events sent to the window reach its focus widget as
  // they would from the desktop.
  const auto showAndActivate = [&] {
    window.show();
    f.settle();
    QApplication::setActiveWindow(&window);
  };
  // Each character goes to the window handle rather than to a widget; then the search field's
  // delay is waited out so the query is applied.
  const auto type = [&](const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(window.windowHandle(), *c);
    f.clock->advance(std::chrono::milliseconds(SearchField::kDelayMs));
    f.settle();
  };
  QLineEdit* search = view->searchField()->editor();

  showAndActivate();
  // The search field has focus on show, even though the sidebar button comes first in tab order.
  EXPECT_EQ(QApplication::focusWidget(), search);
  type("alp");
  EXPECT_EQ(f.search->state().query, "alp");
  EXPECT_EQ(rowKeys(*view->model()), (std::vector<std::string>{"header:Recent", "recent:a"}));

  // The open panel has the keys: the query underneath stays as it was.
  view->clickRow(view->model()->rowOf("a"));
  f.clock->advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
  f.settle();
  f.clock->advance(200ms);
  f.settle();
  ASSERT_TRUE(f.detail->state().hasClipboardItem());
  EXPECT_TRUE(view->panel()->isAncestorOf(QApplication::focusWidget()) ||
              QApplication::focusWidget() == view->panel());
  // With the panel open the key goes to the panel, so the query stays "alp".
  type("x");
  EXPECT_EQ(f.search->state().query, "alp");
  f.detail->clearSelection();
  f.settle();
  EXPECT_EQ(QApplication::focusWidget(), search) << "closing the panel gives the keys back";

  // Focus left elsewhere before a hide comes back to the search field at the next show.
  sidebar->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), sidebar);
  // The window is deactivated before it hides, as the desktop would do.
  QApplication::setActiveWindow(nullptr);
  window.hide();
  f.settle();
  showAndActivate();
  EXPECT_EQ(QApplication::focusWidget(), search);
  type("ha");
  // The field kept "alp" across the hide, so typing "ha" gives "alpha".
  EXPECT_EQ(f.search->state().query, "alpha");
}

TEST(HistoryScreen, TheTypeMenuFadesIn) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "alpha")});
  Screen s(f);
  // QPointer becomes null if the menu is deleted, so the ASSERT and the later close do not touch a
  // freed menu.
  QPointer<QMenu> menu(s.view->typeFilter()->openMenu());
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->isVisible());
  // Fully transparent on opening; partly opaque 48 ms later; fully opaque by 112 ms (48 + 64).
  EXPECT_DOUBLE_EQ(menu->windowOpacity(), 0.0);
  f.clock->advance(48ms);
  f.settle();
  EXPECT_GT(menu->windowOpacity(), 0.2);
  EXPECT_LT(menu->windowOpacity(), 0.8);
  f.clock->advance(64ms);
  f.settle();
  EXPECT_DOUBLE_EQ(menu->windowOpacity(), 1.0);
  menu->close();
}

// Holding the primary button on a row opens its menu; a shorter press or one that moves
// away stays a click.
TEST(HistoryScreen, ALongPressOpensTheRowsMenuInsteadOfSelecting) {
  struct Case {
    const char* name;
    std::chrono::milliseconds held;
    QPoint moveBy;
    bool menu;
  };
  // Holding 520 ms opens the menu; 300 ms does not; moving 30 px down while held stops it even at
  // 520 ms.
  const Case cases[] = {
      {"held", 520ms, {}, true},
      {"released early", 300ms, {}, false},
      {"moved away", 520ms, {0, 30}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFixture f;
    f.show({at(f, "a", ClipboardItemType::text, "alpha"),
            at(f, "b", ClipboardItemType::text, "beta", false, 10)});
    Screen s(f);
    QWidget* viewport = s.view->list()->viewport();
    const QPoint at = s.view->list()->visualRect(s.view->model()->index(s.rowOf("a"))).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    if (!c.moveBy.isNull()) {
      // A synthetic move with the left button held, sent straight to the viewport.
      QMouseEvent move(QEvent::MouseMove, at + c.moveBy, viewport->mapToGlobal(at + c.moveBy),
                       Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(viewport, &move);
    }
    f.clock->advance(c.held);
    f.settle();
    auto* menu = s.view->findChild<ClipboardContextMenu*>();
    EXPECT_EQ(menu != nullptr && menu->isVisible(), c.menu);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + c.moveBy);
    // Waiting a double-click interval lets a plain release become a selecting click, so the check
    // below tells a click from a swallowed release.
    f.clock->advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    f.settle();
    EXPECT_EQ(f.detail->state().hasClipboardItem(), !c.menu)
        << "the release after an opened menu is not a click";
    // A menu found but not shown is closed as well, so the next case starts clean.
    if (menu) {
      menu->close();
      f.settle();
    }
    if (c.menu) {
      // The next click is a click again.
      QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
      f.clock->advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
      f.settle();
      EXPECT_TRUE(f.detail->state().hasClipboardItem());
    }
  }
}

TEST(HistoryScreen, TheHeaderEndsWithThePauseTrackingButton) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "Alpha", false, 1)});
  Screen s(f);
  auto* button = s.view->findChild<IncognitoModeToggleButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->showsPaused());
  // The button's left edge lies past the type filter's right edge.
  EXPECT_GT(button->geometry().left(), s.view->typeFilter()->geometry().right())
      << "search field, type filter, then the button";
}

// Copies that are not being saved are said above the list until they are again; a damaged file
// kept aside is named until dismissed, whatever else is said.
TEST(HistoryScreen, TheNoticeAboveTheListSaysWhyCopiesAreNotSaved) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "Alpha", false, 1)});
  Screen s(f);
  StorageNotice* notice = s.view->storageNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isHidden());

  // true reads as "cannot be opened" and false as "cannot be written"; with two files reported,
  // the lines are joined by a newline in report order.
  f.storage->report("clipboard_db.sqlite",
                    platform::sqlite::FileTrouble{true, "permission denied"});
  f.storage->report("settings_db.sqlite", platform::sqlite::FileTrouble{false, "disk full"});
  f.settle();
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text().toStdString(),
            "Copies are not being saved: clipboard_db.sqlite cannot be opened (permission "
            "denied).\nCopies are not being saved: settings_db.sqlite cannot be written (disk "
            "full).");
  EXPECT_FALSE(notice->dismissButton()->isVisible()) << "only the file's opening ends it";
  EXPECT_LE(notice->mapTo(s.view, QPoint(0, notice->height())).y(),
            s.view->list()->mapTo(s.view, QPoint(0, 0)).y())
      << "above the list";

  // nullopt withdraws a file's report; the notice hides only once both reports are withdrawn.
  f.storage->report("clipboard_db.sqlite", std::nullopt);
  f.storage->report("settings_db.sqlite", std::nullopt);
  f.settle();
  EXPECT_TRUE(notice->isHidden());

  // A file kept aside replaces the save notice with its own text, which a dismiss button can end.
  f.storage->reportKeptAside("clipboard_db.sqlite", "/data/clipboard_db.sqlite.damaged");
  f.settle();
  EXPECT_EQ(notice->text().toStdString(),
            "clipboard_db.sqlite was damaged and could not be read. It was kept aside as "
            "/data/clipboard_db.sqlite.damaged and a new one was started.");
  ASSERT_TRUE(notice->dismissButton()->isVisible());
  QTest::mouseClick(notice->dismissButton(), Qt::LeftButton);
  f.settle();
  EXPECT_TRUE(notice->isHidden());
  // Dismissing also empties keptAside in the storage state, not only the widget.
  EXPECT_TRUE(f.storage->state().keptAside.empty());
}

TEST(DetailsPanel, RowsFollowTheItemAndTheSettings) {
  ScreenFixture f;
  ClipboardItem text = fromEditor(f);
  ClipboardItem image = history_test::imageItem("i", history_test::png(40, 20));
  HistoryScreenDeps deps = f.deps();
  ClipboardItemDetailsView panel(deps, {});
  panel.setItem(text);
  // A text with a source app shows all five rows.
  EXPECT_EQ(panel.infoLabels(),
            (QStringList{"Source", "Retention Days", "Copied", "Size", "Characters"}));
  // The image has no source app and no character count, so Source and Characters go.
  panel.setItem(image);
  EXPECT_EQ(panel.infoLabels(), (QStringList{"Retention Days", "Copied", "Size"}));
  // With showSourceApp off, Source goes even for an item that has a source app.
  f.changeSettings([](UserSettings& s) { s.showSourceApp = false; });
  panel.setItem(text);
  EXPECT_EQ(panel.infoLabels(), (QStringList{"Retention Days", "Copied", "Size", "Characters"}));
  EXPECT_EQ(panel.pinButton()->text(), "Pin");
  text.isPinned = true;
  panel.setItem(text);
  EXPECT_EQ(panel.pinButton()->text(), "Unpin");
}

// The text styles are in pixels: a label of 11 px over a value of small body text (12 px).
// Under the application's style sheet, as the program runs.
TEST(DetailsPanel, TextSizesAreThePixelSizesOfTheStyles) {
  // The dark theme's style sheet is applied first, so fonts are measured as the running program
  // sets them.
  applyTheme(AppTheme::dark());
  ScreenFixture f;
  ClipboardItem text = fromEditor(f);
  HistoryScreenDeps deps = f.deps();
  ClipboardItemDetailsView panel(deps, {});
  panel.setItem(text);
  int rows = 0;
  // Each info row is a QFrame named infoRow whose infoLabel property names the label to find
  // inside it.
  for (auto* row : panel.findChildren<QFrame*>("infoRow")) {
    if (!row->isVisibleTo(&panel)) continue;  // an earlier build, deleted later
    const QString name = row->property("infoLabel").toString();
    for (auto* l : row->findChildren<QLabel*>())
      if (l->text() == name) {
        ++rows;
        EXPECT_EQ(l->font().pixelSize(), 11) << name.toStdString();
      }
  }
  // Five labels, matching the five rows of the text item at 836.
  EXPECT_EQ(rows, 5);
  bool sourceName = false;
  for (auto* l : panel.findChildren<QLabel*>())
    if (l->text() == "Editor" && l->isVisibleTo(&panel)) {
      sourceName = true;
      EXPECT_EQ(l->font().pixelSize(), 12);
    }
  EXPECT_TRUE(sourceName);
  auto* tracking = panel.findChild<SourceAppPrivacyControl*>();
  ASSERT_NE(tracking, nullptr);
  EXPECT_EQ(tracking->font().pixelSize(), 11);
  EXPECT_EQ(tracking->font().weight(), QFont::Medium);
  // Its label stands out from the panel in both themes.
  for (const ThemeData* theme : {&AppTheme::light(), &AppTheme::dark()}) {
    applyTheme(*theme);
    SourceAppPrivacyControl button(text, f.settingsCubit);
    button.ensurePolished();
    const QColor label = button.palette().color(QPalette::ButtonText);
    EXPECT_GT(std::abs(label.lightness() - theme->colors.surface.lightness()), 100)
        << label.name(QColor::HexArgb).toStdString();
  }
  // Badge labels use a 10 px font.
  EXPECT_EQ(ClipboardBadge::labelFont().pixelSize(), 10);
}

// Uncompressed, so two images of the same size take the same number of bytes.
foundation::Bytes solidBmp(QColor colour) {
  // A 24 x 16 RGB32 BMP, so red and blue differ only in pixel values, not in length.
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(colour);
  return history_test::encodeImage(image, "BMP");
}

TEST(DetailsPanel, EachImageShowsItsOwnPixelsWhateverItsByteSize) {
  ScreenFixture f;
  HistoryScreenDeps deps = f.deps();
  ClipboardItemDetailsView panel(deps, {});
  // Samples the centre pixel of the image widget as drawn; with no image widget it returns an
  // empty name, so the comparison fails instead of crashing.
  const auto shownCentre = [&] {
    auto* image = panel.previewContent()->findChild<CachedClipboardImage*>();
    EXPECT_NE(image, nullptr);
    if (!image) return QString();
    return image->grab().toImage().pixelColor(image->width() / 2, image->height() / 2).name();
  };
  const auto red = solidBmp(Qt::red), blue = solidBmp(Qt::blue);
  // The test means something only if both encodings have the same length.
  ASSERT_EQ(red.size(), blue.size());
  panel.setItem(history_test::imageItem("r", red));
  EXPECT_EQ(shownCentre(), QColor(Qt::red).name());
  // The panel's copy of the next item reuses the buffer of the one before.
  panel.setItem(history_test::imageItem("b", blue));
  EXPECT_EQ(shownCentre(), QColor(Qt::blue).name());
  // Going back to red checks that blue's pixels do not linger in the reused buffer.
  panel.setItem(history_test::imageItem("r", red));
  EXPECT_EQ(shownCentre(), QColor(Qt::red).name());
}

TEST(DetailsPanel, RebuildsOnlyForTheSettingsItShows) {
  ScreenFixture f;
  ClipboardItem text = fromEditor(f);
  HistoryScreenDeps deps = f.deps();
  ClipboardItemDetailsView panel(deps, {});
  panel.setItem(text);
  QWidget* built = panel.previewContent();
  f.changeSettings([](UserSettings& s) {
    s.retentionDays = 30;
    s.previewLinks = false;
    s.maxHistoryItems = 50;
  });
  EXPECT_EQ(panel.previewContent(), built) << "the children follow these themselves";
  const auto ignoredBadges = [&] {
    int n = 0;
    for (auto* b : panel.findChildren<ClipboardBadge*>())
      if (b->text() == "Ignored" && b->isVisibleTo(&panel)) ++n;
    return n;
  };
  EXPECT_EQ(ignoredBadges(), 0);
  // Excluding the item's own source app changes what the panel shows: it rebuilds and marks the
  // source as Ignored.
  f.changeSettings([](UserSettings& s) {
    s.excludedApps = {SourceApp{"org.example.Editor", "Editor", std::nullopt}};
  });
  EXPECT_NE(panel.previewContent(), built);
  EXPECT_EQ(ignoredBadges(), 1);
  built = panel.previewContent();
  // Turning showSourceApp off rebuilds again and drops the Source row.
  f.changeSettings([](UserSettings& s) { s.showSourceApp = false; });
  EXPECT_NE(panel.previewContent(), built);
  EXPECT_EQ(panel.infoLabels(), (QStringList{"Retention Days", "Copied", "Size", "Characters"}));
}

TEST(DetailsPanel, TheScrollBarShowsOnlyWhileScrolling) {
  ScreenFixture f;
  std::string lines;
  // 80 lines overflow a 420 px high panel, as asserted at 965.
  for (int i = 0; i < 80; ++i) lines += "line " + std::to_string(i) + "\n";
  ClipboardItem text = at(f, "t", ClipboardItemType::text, lines);
  HistoryScreenDeps deps = f.deps();
  QWidget window;
  window.resize(ClipboardItemDetailsView::kWidth, 420);
  auto* panel = new ClipboardItemDetailsView(deps, {}, &window);
  panel->setGeometry(0, 0, ClipboardItemDetailsView::kWidth, 420);
  panel->setItem(text);
  window.show();
  f.settle();
  QScrollArea* area = panel->scrollArea();
  ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the fixture must overflow";
  EXPECT_FALSE(panel->scrollBar()->isVisible());
  // A hidden bar takes no width: the viewport spans the whole area.
  EXPECT_EQ(area->viewport()->width(), area->width()) << "no room kept for a bar";

  // An angle delta of -120 is one notch down the wheel.
  QWheelEvent wheel(QPointF(40, 40), area->viewport()->mapToGlobal(QPoint(40, 40)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(area->viewport(), &wheel);
  f.settle();
  EXPECT_GT(area->verticalScrollBar()->value(), 0) << "the wheel scrolls";
  EXPECT_TRUE(panel->scrollBar()->isVisible());
  EXPECT_EQ(panel->scrollBar()->value(), area->verticalScrollBar()->value());
  // The bar sits inside the area, its right edge two pixels in from the last column.
  EXPECT_EQ(panel->scrollBar()->geometry().right(), area->width() - 3);
  // The bar stays until kLinger has passed since the scroll: still shown 100 ms before, hidden at
  // kLinger.
  f.clock->advance(TransientScrollBar::kLinger - 100ms);
  f.settle();
  EXPECT_TRUE(panel->scrollBar()->isVisible());
  f.clock->advance(100ms);
  f.settle();
  EXPECT_FALSE(panel->scrollBar()->isVisible());

  // Dragging the bar moves the content, and a held thumb stays.
  panel->scrollBar()->show();
  // A held thumb keeps the bar visible through two lingers; setValue(0) moves the content back to
  // the top.
  panel->scrollBar()->setSliderDown(true);
  panel->scrollBar()->setValue(0);
  f.clock->advance(TransientScrollBar::kLinger * 2);
  f.settle();
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(panel->scrollBar()->isVisible());
  // Once the thumb is released, one more kLinger hides the bar.
  panel->scrollBar()->setSliderDown(false);
  f.clock->advance(TransientScrollBar::kLinger);
  f.settle();
  EXPECT_FALSE(panel->scrollBar()->isVisible());
}

TEST(DetailsPanel, AHugeTextIsPreviewedFromABoundedPrefix) {
  std::string huge;
  // 20 << 20 is 20,971,520 bytes. Each line's é takes two UTF-8 bytes, so a cut at a byte limit
  // could land inside one.
  huge.reserve(20u << 20);
  while (huge.size() < (20u << 20)) huge += "line of text é\n";
  const QString shown = boundedPreviewText(huge);
  // Bounded both by the UTF-8 byte length kPreviewPrefixBytes and by kPreviewMaxLines newlines.
  EXPECT_LE(shown.toUtf8().size(), int(kPreviewPrefixBytes));
  EXPECT_LE(shown.count('\n'), kPreviewMaxLines);
  // A cut never splits a character.
  EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
  // A text under both bounds comes back unchanged.
  EXPECT_EQ(boundedPreviewText("short"), "short");
}

TEST(DetailsPanel, CharactersCountUtf16UnitsAsTheirQStringWould) {
  const std::vector<std::string> cases = {
      "",
      "plain ASCII\n",
      "caf\xC3\xA9",                   // 2-byte
      "\xE2\x82\xAC 5",                // 3-byte
      "\xF0\x9F\x98\x80!",             // 4-byte: a surrogate pair
      "\x80",                          // lone continuation
      "a\xC3",                         // 2-byte lead cut at the end
      "\xE2\x82",                      // 3-byte lead cut at the end
      "\xF0\x9F\x98",                  // 4-byte lead cut at the end
      "\xE2\x82x\xE2",                 // cut in the middle
      "\xC0\x80\xC1\xBF",              // overlong 2-byte
      "\xE0\x80\x80",                  // overlong 3-byte
      "\xF0\x80\x80\x80",              // overlong 4-byte
      "\xED\xA0\x80",                  // surrogate
      "\xF4\x90\x80\x80",              // above U+10FFFF
      "\xF5\x80\x80\x80\xF8\xFE\xFF",  // never leads
      "\xF4\x8F\xBF\xBF",              // U+10FFFF
      std::string("nul\0inside", 10),
  };
  // utf16Length must agree with QString's own decoding for well-formed and malformed input alike,
  // e.g. four UTF-8 bytes decoding to one character outside the BMP count as 2. A failure prints
  // the input in hex.
  for (const auto& c : cases)
    EXPECT_EQ(utf16Length(c), std::size_t(QString::fromStdString(c).size()))
        << QByteArray::fromStdString(c).toHex().toStdString();
  // Short runs of the bytes that matter to a decoder, in every mix.
  const unsigned char alphabet[] = {'a',  0x80, 0xBF, 0xC2, 0xDF, 0xE0,
                                    0xE2, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
  // A fixed seed makes the 5000 strings the same on every run, so a failure can be reproduced.
  std::uint32_t seed = 7;
  for (int n = 0; n < 5000; ++n) {
    std::string s;
    // The length, 0 to 8, is taken from the seed before it moves. The seed then advances once per
    // byte, and each byte is picked with the bits from 16 upward.
    for (int len = int(seed % 9); len > 0; --len) {
      seed = seed * 1103515245u + 12345u;
      s += char(alphabet[(seed >> 16) % sizeof alphabet]);
    }
    // One more step between strings, so the next length does not follow from the last byte's pick.
    seed = seed * 1103515245u + 12345u;
    // ASSERT stops at the first mismatch, keeping the output to one hex dump.
    ASSERT_EQ(utf16Length(s), std::size_t(QString::fromStdString(s).size()))
        << QByteArray::fromStdString(s).toHex().toStdString();
  }
}

TEST(DetailsPanel, ActionsRunOnlyWithASelection) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "alpha")});
  Screen s(f);
  // With nothing selected, a delete from the panel reaches no holder.
  s.view->panel()->deleteButton()->click();
  f.frame();
  EXPECT_TRUE(f.store->deletes.empty());
  // Once the panel is open for a, its buttons act on that item.
  s.openPanelFor("a");
  s.view->panel()->pinButton()->click();
  f.frame();
  ASSERT_FALSE(f.store->upserts.empty());
  EXPECT_TRUE(f.store->upserts.back().isPinned);
  // Deleting the selected item also clears the selection.
  s.view->panel()->deleteButton()->click();
  f.frame();
  EXPECT_EQ(f.store->deletes, std::vector<std::string>{"a"});
  EXPECT_FALSE(f.detail->state().hasClipboardItem());
}

TEST(LinkPreview, HiddenAndShownAgainAsTheSettingChanges) {
  ScreenFixture f;
  platform::LinkMetadata meta;
  meta.url = QUrl("https://example.org/");
  meta.title = "Example page";
  // The fake answers this url with loaded metadata; the url used at 1088 has no answer set.
  f.links->setResult("https://example.org", {meta, platform::LinkFetchFailure::none});
  QWidget host;
  host.resize(800, 600);
  auto* preview = new LinkPreviewWidget("https://example.org", f.settingsCubit, f.links, &host);
  host.show();
  f.settle();
  EXPECT_EQ(preview->phase(), LinkPreviewWidget::Phase::loaded);
  EXPECT_TRUE(preview->shownTexts().contains("Example page"));
  // Turning previews off hides the widget in place.
  f.changeSettings([](UserSettings& s) { s.previewLinks = false; });
  EXPECT_EQ(preview->phase(), LinkPreviewWidget::Phase::hidden);
  EXPECT_TRUE(preview->isHidden());
  // Turning previews on again shows the earlier result, without a second request (checked at
  // 1086).
  f.changeSettings([](UserSettings& s) { s.previewLinks = true; });
  EXPECT_EQ(preview->phase(), LinkPreviewWidget::Phase::loaded);
  EXPECT_EQ(f.links->requests().size(), 1u) << "one fetch per view";

  // The fake's answer for this url leads to the failed phase and its message.
  auto* failing = new LinkPreviewWidget("https://unknown.example", f.settingsCubit, f.links, &host);
  f.settle();
  EXPECT_EQ(failing->phase(), LinkPreviewWidget::Phase::failed);
  EXPECT_TRUE(failing->shownTexts().contains("Failed to load link preview"));
}

TEST(RetentionWarningBadge, ThresholdModesAndOddDays) {
  ScreenFixture f;
  // Builds a fresh item each call with createdAt set age before the fake clock's now.
  const auto aged = [&](std::chrono::minutes age) {
    ClipboardItem i = at(f, "a", ClipboardItemType::text, "x");
    i.createdAt = f.clock->now().subtract(age);
    i.updatedAt = i.createdAt;
    return i;
  };
  const auto& theme = AppTheme::dark();
  const auto badge = [&](const ClipboardItem& i, int days, RetentionDisplayMode mode) {
    return retentionBadgeFor(i, days, mode, f.clock, theme);
  };
  // One day kept: 19 h old has 5 h left (a row shows it); 17 h old has 7 h (it does not).
  EXPECT_TRUE(badge(aged(19h), 1, RetentionDisplayMode::badgeOnly));
  // With 7 hours left, badgeOnly shows nothing.
  EXPECT_FALSE(badge(aged(17h), 1, RetentionDisplayMode::badgeOnly));
  // Details mode shows the badge even with 7 hours left.
  EXPECT_TRUE(badge(aged(17h), 1, RetentionDisplayMode::details));
  // 14 days is no offered choice: counted as one day.
  EXPECT_TRUE(badge(aged(19h), 14, RetentionDisplayMode::badgeOnly));
  // Seven days kept leaves a 19 h item far from removal, so no badge.
  EXPECT_FALSE(badge(aged(19h), 7, RetentionDisplayMode::badgeOnly));
  // Kept 36500 days, even a 400-day-old item gets no badge in details mode.
  EXPECT_FALSE(badge(aged(24h * 400), 36500, RetentionDisplayMode::details));
  // 25 h old under one day kept is past the period: the badge reads Expired in the error colour.
  const auto expired = badge(aged(25h), 1, RetentionDisplayMode::details);
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->label, "Expired");
  EXPECT_EQ(expired->color, theme.colors.error);

  // A warning is in the theme's error-container colour.
  const auto warning = badge(aged(19h), 1, RetentionDisplayMode::badgeOnly);
  EXPECT_EQ(warning->color, theme.colors.errorContainer);

  // In a row it shows only while hovered, in sentence case as in the details panel.
  TileTexts texts = historyTileTexts(f.settingsCubit, f.clock);
  // The retention is set after the texts are built; hoverBadge then reports the 5 h left for a 19
  // h item.
  f.changeSettings([](UserSettings& s) { s.retentionDays = 1; });
  const auto hover = texts.hoverBadge(aged(19h));
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->first, "Auto removed in 5 h");
  ClipboardHistoryModel model;
  // No pinned list, so row 0 is the Recent header and row 1 is the item.
  model.setItems(nullptr, history_test::list({aged(19h)}));
  ClipboardItemTileDelegate delegate(f.clock, texts);
  // hovered starts as a copy of plain; both are filled black and painted the same way except for
  // the hover state.
  QImage plain(600, 80, QImage::Format_ARGB32), hovered = plain;
  for (auto* image : {&plain, &hovered}) {
    image->fill(Qt::black);
    QPainter p(image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 80);
    if (image == &hovered) option.state |= QStyle::State_MouseOver;
    delegate.paint(&p, option, model.index(1));
  }
  // The badge is drawn in the warning colour only on the hovered row.
  const auto hasWarningPixel = [&](const QImage& image) {
    const QColor want = theme.colors.errorContainer;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // A tolerance of 16 per channel lets blended or antialiased pixels of the badge colour
        // match.
        if (std::abs(c.red() - want.red()) < 16 && std::abs(c.green() - want.green()) < 16 &&
            std::abs(c.blue() - want.blue()) < 16)
          return true;
      }
    return false;
  };
  EXPECT_FALSE(hasWarningPixel(plain));
  EXPECT_TRUE(hasWarningPixel(hovered));

  // In details mode a 17 h item under one day reads 7 h left.
  RetentionWarningBadge shown(aged(17h), RetentionDisplayMode::details, f.settingsCubit, f.clock);
  EXPECT_EQ(shown.shownLabel(), "Auto removed in 7 h");
  // Changing the retention updates the badge already built: at 36500 days it has no label.
  f.changeSettings([](UserSettings& s) { s.retentionDays = 36500; });
  EXPECT_TRUE(shown.shownLabel().isEmpty());
}

TEST(EditScreen, SaveFollowsTheTrimmedTextAndTheOutcome) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "alpha", false, 3),
          at(f, "b", ClipboardItemType::text, "beta", false, 2)});
  // Reads item a back from the clipboard cubit's list rather than using the one passed to show.
  ClipboardItem a = *f.clipboard->state()
                         .clipboardItems.value()
                         ->where([](const ClipboardItem& i) { return i.id == "a"; })
                         .toVector()
                         .begin();
  QWidget window;
  window.resize(800, 600);
  auto* page = new ClipboardEditPage(a, f.deps(), &window);
  page->resize(800, 600);
  window.show();
  f.frame();
  EXPECT_TRUE(f.detail->state().hasClipboardItem()) << "selected after the first frame";
  // Save stays disabled while the text equals the item's content.
  EXPECT_FALSE(page->saveButton()->isEnabled());
  EXPECT_EQ(page->countText(), "Characters: 5");

  page->editor()->setPlainText("  alpha\n");
  // "  alpha\n" trims to the original, so save stays off, while the count still counts all 8
  // characters.
  EXPECT_FALSE(page->saveButton()->isEnabled());
  EXPECT_EQ(page->countText(), "Characters: 8");
  page->editor()->setPlainText("");
  EXPECT_FALSE(page->saveButton()->isEnabled());
  EXPECT_EQ(page->countText(), "Characters: 0");

  const auto barText = [page] {
    QString text;
    if (SnackBarView* bar = SnackBars::current(page))
      for (QLabel* l : bar->findChildren<QLabel*>()) text += l->text();
    return text;
  };
  // Another live item's content: the save is refused with its reason, the screen stays with
  // the text; a failing store has only the general message.
  struct Refusal {
    std::optional<std::string> storeError;
    QString told;
  } refusals[] = {{std::nullopt, "Another item already holds this content"},
                  {std::string("disk I/O error"), "An error occurred please try again later"}};
  // Case one has no store error, and "beta" is item b's content, so the refusal gives its reason;
  // case two fails in the store and gets the general message.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.told.toStdString());
    // upsertError is set before each save and reset after the loop, so the URL save below
    // succeeds.
    f.store->upsertError = r.storeError;
    page->editor()->setPlainText("beta");
    ASSERT_TRUE(page->saveButton()->isEnabled());
    page->saveButton()->click();
    f.frame();
    EXPECT_EQ(f.wentBack, 0);
    EXPECT_EQ(page->editor()->toPlainText(), "beta");
    EXPECT_EQ(barText(), r.told);
  }
  f.store->upsertError.reset();

  // The saved text is a URL, so the item is stored with the url type; the screen then goes back
  // and clears the selection.
  page->editor()->setPlainText("https://example.org");
  page->saveButton()->click();
  f.frame();
  EXPECT_EQ(f.wentBack, 1);
  EXPECT_FALSE(f.detail->state().hasClipboardItem());
  ASSERT_FALSE(f.store->upserts.empty());
  EXPECT_EQ(f.store->upserts.back().type, ClipboardItemType::url);
}

TEST(ProgressSpinner, TurnsOnlyWhileShown) {
  auto clock = std::make_shared<foundation::FakeClock>();
  QWidget window;
  // The spinner is given the fake clock, so its angle moves only as that clock is advanced.
  auto* spinner = new ProgressSpinner(20, Qt::blue, &window, clock);
  EXPECT_FALSE(spinner->isTurning());
  window.show();
  EXPECT_TRUE(spinner->isTurning());
  // A quarter of a turn plus 1 ms puts it near 90 degrees, within 12 degrees either way.
  clock->advance(std::chrono::microseconds(ProgressSpinner::kTurn) / 4 + 1ms);
  EXPECT_NEAR(spinner->angle(), 90.0, 12.0);
  // A whole turn later, the angle is back near 90 degrees.
  clock->advance(std::chrono::microseconds(ProgressSpinner::kTurn));
  EXPECT_NEAR(spinner->angle(), 90.0, 12.0) << "a whole turn later it is back there";
  spinner->hide();
  EXPECT_FALSE(spinner->isTurning());
  // Once hidden, the angle stays frozen while the clock advances.
  const double stopped = spinner->angle();
  clock->advance(100ms);
  EXPECT_EQ(spinner->angle(), stopped);
}

// Clicked where it is shown, as the pointer does: nothing of the page lies over it.
TEST(EditScreen, BackClearsTheSelection) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "alpha")});
  ClipboardEditPage page((*f.clipboard->state().clipboardItems.value())[0], f.deps());
  page.resize(800, 500);
  page.show();
  f.frame();
  QAbstractButton* back = page.backButton();
  const QPoint centre = back->mapTo(&page, back->rect().center());
  // The widget under the back button's centre must be the button itself, so nothing else on the
  // page lies over it.
  ASSERT_EQ(page.childAt(centre), back);
  // The click is sent to that widget, at the same point mapped into its coordinates.
  QTest::mouseClick(page.childAt(centre), Qt::LeftButton, {},
                    page.childAt(centre)->mapFrom(&page, centre));
  EXPECT_FALSE(f.detail->state().hasClipboardItem());
  EXPECT_EQ(f.wentBack, 1);
}

// Opened over the history tab, the screen takes the keys that went to the search field.
TEST(EditScreen, ItsFieldTakesTheKeysWhenShown) {
  ScreenFixture f;
  f.show({at(f, "a", ClipboardItemType::text, "alpha")});
  QWidget window;
  auto* pages = new QStackedWidget(&window);
  auto* history = new ClipboardView(f.deps(), pages);
  pages->addWidget(history);
  window.resize(800, 500);
  pages->resize(800, 500);
  window.show();
  f.settle();
  QApplication::setActiveWindow(&window);
  // Before the edit page opens, the history's search field holds focus.
  ASSERT_EQ(QApplication::focusWidget(), history->searchField()->editor());

  auto* page = new ClipboardEditPage((*f.clipboard->state().clipboardItems.value())[0], f.deps());
  pages->addWidget(page);
  pages->setCurrentWidget(page);
  // Focus moves to the editor within one frame of the page becoming current.
  f.frame();
  EXPECT_EQ(QApplication::focusWidget(), page->editor());
  // Sent to the window handle like the earlier key tests, the key lands in the editor.
  QTest::keyClick(window.windowHandle(), '!');
  EXPECT_TRUE(page->editor()->toPlainText().contains('!'));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(SourceAppPrivacyControl, ConfirmStopsTrackingClosesTheDetailsAndToasts) {
  ScreenFixture f;
  ClipboardItem item = at(f, "t", ClipboardItemType::text, "hello");
  item.metadata =
      foundation::Json{{"source_app", {{"bundle_id", "org.example.Editor"}, {"name", "Editor"}}}};
  f.show({item});
  QWidget window;
  window.resize(900, 640);
  QWidget* content = new QWidget();
  // Each wrapper returned by sourceAppPrivacyControlSideEffects wraps the content built so far, in
  // order; the control then goes inside the result, so its confirmation, toast and closing of the
  // details have a host.
  for (const auto& wrap : sourceAppPrivacyControlSideEffects(f.settingsCubit, f.detail, f.clock))
    content = wrap(content);
  content->setParent(&window);
  auto* control = new SourceAppPrivacyControl(item, f.settingsCubit, content);
  window.show();
  // The item is selected, so closing the details after confirmation can be observed.
  f.detail->setClipboardItem(item);
  f.settle();
  EXPECT_EQ(control->text(), "Stop tracking Editor");

  // The first click only asks, through a snack bar holding a Confirm button.
  control->click();
  SnackBarView* bar = SnackBars::current(control);
  ASSERT_NE(bar, nullptr);
  QAbstractButton* confirm = nullptr;
  for (auto* b : bar->findChildren<QAbstractButton*>())
    if (b->text() == "Confirm") confirm = b;
  ASSERT_NE(confirm, nullptr);
  // Confirming adds Editor to the excluded apps, clears the selection and shows a success toast.
  confirm->click();
  f.frame();
  ASSERT_EQ(f.settingsCubit->state().excludedApps().size(), 1u);
  EXPECT_FALSE(f.detail->state().hasClipboardItem());
  const auto toasts = ToastOverlay::shown(control);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0]->kind(), ToastKind::success);

  // A new control for the same item reads the exclusion from the settings and offers to resume
  // tracking.
  SourceAppPrivacyControl again(item, f.settingsCubit);
  EXPECT_TRUE(again.ignored());
  EXPECT_EQ(again.text(), "Resume tracking Editor");
}

}  // namespace
}  // namespace corvane
