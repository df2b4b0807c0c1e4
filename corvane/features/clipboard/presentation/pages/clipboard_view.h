#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "corvane/core/widgets/clock_animation.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/presentation/pages/history_screen_deps.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_context_menu.h"
#include "foundation/stream/subscription.h"

class QLabel;
class QStackedWidget;

namespace corvane {

class ClipboardHistoryModel;
class ClipboardHistoryListView;
class ClipboardItemDetailsView;
class ClipboardItemTileDelegate;
class ClipboardItemTypeFilter;
class SearchField;
class StorageNotice;

// The dimming layer under the details panel: while shown it takes every click over its area
// and runs onTap; its child (the panel) is drawn above it.
class CustomBarrier : public QWidget {
  Q_OBJECT
 public:
  CustomBarrier(QWidget* child, std::function<void()> onTap, QWidget* parent = nullptr);
  void setBarrierShown(bool shown);
  bool barrierShown() const { return shown_; }
  QWidget* child() const { return child_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* child_;
  std::function<void()> onTap_;
  bool shown_ = false;
};

// The empty list: a large outline icon and one line, "No results found" while searching.
class EmptyStateWidget : public QWidget {
  Q_OBJECT
 public:
  explicit EmptyStateWidget(bool isSearchMode, QWidget* parent = nullptr);
  void setSearchMode(bool isSearchMode);
  QString message() const;

 private:
  QLabel* icon_;
  QLabel* text_;
};

// The history tab: header (search, type filter, tracking button), the pinned and recent
// sections or the empty state, and the details panel sliding in over a dimmed list while an
// item is selected. A paste's outcome hides the window or shows a snack bar.
class ClipboardView : public QWidget {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kPanelDuration = std::chrono::milliseconds(150);
  // Holding the primary button this long on a row opens its menu, as a secondary click does.
  static constexpr foundation::Duration kLongPress = std::chrono::milliseconds(500);

  explicit ClipboardView(HistoryScreenDeps deps, QWidget* parent = nullptr);
  ~ClipboardView() override;

  // The key of the list as built: "list_<searchMode>_<filter>".
  const QString& listKey() const { return listKey_; }
  bool showsEmptyState() const;
  QString emptyMessage() const;
  ClipboardHistoryModel* model() const { return model_; }
  ClipboardHistoryListView* list() const { return list_; }
  ClipboardItemDetailsView* panel() const { return panel_; }
  CustomBarrier* barrier() const { return barrier_; }
  SearchField* searchField() const { return search_; }
  ClipboardItemTypeFilter* typeFilter() const { return filter_; }
  StorageNotice* storageNotice() const { return notice_; }
  // The panel's slide: 0 hidden, 1 shown.
  double panelValue() const { return value_; }
  bool contentTakesInput() const;

  // What the row gestures do (the list's mouse handling calls these; tests too).
  void clickRow(int row);
  void doubleClickRow(int row);
  // Builds the item's menu as a secondary click would (shown at the pointer unless testing).
  ClipboardContextMenu* openContextMenu(int row, const QPoint& globalPos, bool show = true);
  // An item shown from the snapshot without its large parts is read whole from the store first.
  void runMenuAction(ClipboardMenuAction action, const ClipboardItem& item,
                     const std::optional<SourceApp>& lastActiveApp);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildList();
  // Hidden by a hide() of the window (not merely never shown yet).
  bool hiddenByItsWindow() const;
  void onDetailState();
  void animatePanel(bool show);
  void placePanel();
  // Typing goes to the search field, or to the details panel once it is open. A window being
  // activated gives the focus to its focus widget, else to the first one Tab reaches: set here,
  // the search field is that widget whenever the window is shown.
  void focusInput();
  const ClipboardItem* itemAtRow(int row) const;

  HistoryScreenDeps deps_;
  QWidget* content_;
  SearchField* search_;
  ClipboardItemTypeFilter* filter_;
  StorageNotice* notice_;
  QStackedWidget* stack_;
  ClipboardHistoryModel* model_;
  ClipboardItemTileDelegate* delegate_;
  ClipboardHistoryListView* list_;
  EmptyStateWidget* empty_;
  CustomBarrier* barrier_;
  ClipboardItemDetailsView* panel_;
  ClockAnimation animation_;
  double value_ = 0;
  bool hasItem_ = false;
  std::shared_ptr<const ClipboardItem> selected_;
  QString listKey_;
  bool listWaits_ = false;  // changes came while hidden: rebuilt when shown
  foundation::TimerHandle pendingClick_;
  foundation::TimerHandle longPress_;
  QPoint pressPos_;
  bool ignoreRelease_ = false;  // the release that ends a double click or a long press
  foundation::Subscription clipboardSub_, searchSub_, detailSub_;
};

// The route page of the history tab.
QWidget* buildClipboardPage(HistoryScreenDeps deps, QWidget* parent = nullptr);
// The snippets tab: the toolkit's placeholder box.
class SnippetsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SnippetsPage(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {400, 400}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace corvane
