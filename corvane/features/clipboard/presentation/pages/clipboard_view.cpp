/*
 * Builds the history screen: a header with search, type filter and an optional incognito toggle, a
 * storage notice, and a stack that shows either the list or an empty state. When the detail cubit
 * holds a selection, a details panel slides in over a dimming barrier. Three stream subscriptions
 * drive the view: clipboard and search states rebuild the list, and detail state updates the
 * selection and the panel's slide. Mouse events on the list's viewport are filtered here to tell a
 * single click (select after the double-click interval) from a double click (paste into the last
 * frontmost app), a right click and a long press (context menu). Menu actions go through
 * runMenuAction, which first reads the whole item when a row holds only part of it.
 */
#include "corvane/features/clipboard/presentation/pages/clipboard_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "corvane/core/extensions/text_case.h"
#include "corvane/core/services/share_service/share_service.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/settings/incognito_mode_toggle_button.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/link_opening.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/mounted.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/core/widgets/storage_notice.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "corvane/features/clipboard/presentation/utils/open_link.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_details_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"
#include "corvane/features/clipboard/presentation/widgets/history_tile_texts.h"
#include "corvane/features/clipboard/presentation/widgets/search_field.h"
#include "corvane/l10n/localizations_of.h"
#include "foundation/async/detach.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kShareLog("clipboard", "_ClipboardContextMenuState._handleShare");

constexpr const char* kPasteFailed = "Sorry! We couldn't paste to the app. Please try again.";

// Gives "ClipboardItemType." followed by the enum's name from EnumNames, indexed by the enum's
// value. The result is part of the list key that decides when to scroll back to the top.
QString filterText(ClipboardItemType type) {
  return QStringLiteral("ClipboardItemType.") +
         QString::fromLatin1(EnumNames<ClipboardItemType>::names[std::size_t(type)].data());
}

// The menu's action on the item once its whole content is read; nothing when it is gone.
QCoro::Task<void> runOnWholeItem(QPointer<ClipboardView> view,
                                 std::shared_ptr<ClipboardDetailCubit> detail,
                                 ClipboardMenuAction action, ClipboardItem item,
                                 std::optional<SourceApp> app) {
  auto reading = detail->wholeItem(std::move(item));
  // The view is checked after the read, since it may have been destroyed while the read ran.
  std::optional<ClipboardItem> whole = co_await std::move(reading);
  if (view && whole) view->runMenuAction(action, *whole, app);
}

QCoro::Task<void> shareItem(QPointer<QWidget> context, std::shared_ptr<ShareService> share,
                            ClipboardItem item) {
  try {
    // The share call is chosen by type: a file with a path, an image with bytes, a url, and text
    // otherwise. A file without a path or an image without bytes is therefore shared as its text
    // content.
    if (item.type == ClipboardItemType::file && item.filePath) {
      auto task = share->shareFile(*item.filePath);
      co_await std::move(task);
    } else if (item.type == ClipboardItemType::image && item.imageBytes) {
      auto task = share->shareImageBytes(*item.imageBytes);
      co_await std::move(task);
    } else if (item.type == ClipboardItemType::url) {
      auto task = share->shareUrl(item.content);
      co_await std::move(task);
    } else {
      auto task = share->shareText(item.content);
      co_await std::move(task);
    }
  } catch (...) {
    // The exception is captured inside the catch so it can be both described and logged.
    const auto error = std::current_exception();
    kShareLog.error("_handleShare: error sharing clipboard item: " + foundation::errorText(error),
                    error);
    // The toast appears only while the widget that asked still exists and is mounted.
    if (context && isMounted(context)) {
      Toast toast;
      toast.title = sentenceCase("An error occurred. Please try again later.");
      toast.kind = ToastKind::error;
      toast.displayTime = std::chrono::seconds(5);
      ToastOverlay::show(context, toast);
    }
  }
}

}  // namespace

CustomBarrier::CustomBarrier(QWidget* child, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), child_(child), onTap_(std::move(onTap)) {
  // Reparenting puts the panel inside the barrier, so the barrier covers the view and the panel is
  // drawn on top of its dimming.
  if (child_) child_->setParent(this);
  // The background is not filled automatically, so paintEvent alone decides the dimming.
  setAttribute(Qt::WA_NoSystemBackground);
}

void CustomBarrier::setBarrierShown(bool shown) {
  // An unchanged state skips the show/hide and the repaint.
  if (shown_ == shown) return;
  shown_ = shown;
  setVisible(shown);
  update();
}

void CustomBarrier::paintEvent(QPaintEvent*) {
  if (!shown_) return;
  QPainter p(this);
  // The shade is 72% opaque black; 0.72 * 255 = 183.6, which truncates to an alpha of 183.
  p.fillRect(rect(), QColor(0, 0, 0, int(0.72 * 255)));
}

void CustomBarrier::mousePressEvent(QMouseEvent* event) {
  // The press is always accepted so it never reaches the content below. The tap closes the panel
  // only while the barrier is shown.
  event->accept();
  if (shown_ && onTap_) onTap_();
}

EmptyStateWidget::EmptyStateWidget(bool isSearchMode, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->addStretch();
  icon_ = new QLabel(this);
  icon_->setFont(material_icons::font(72));
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_);
  column->addSpacing(24);
  text_ = new QLabel(this);
  setTextRole(text_, TextRole::bodySmall);
  text_->setAlignment(Qt::AlignCenter);
  column->addWidget(text_);
  column->addStretch();
  followTheme(this, [this] {
    const QString dim = currentTheme().colors.onTertiary.name(QColor::HexArgb);
    icon_->setStyleSheet("color: " + dim + ";");
    text_->setStyleSheet("color: " + dim + ";");
  });
  setSearchMode(isSearchMode);
}

void EmptyStateWidget::setSearchMode(bool isSearchMode) {
  icon_->setText(material_icons::glyph(isSearchMode ? material_icons::kSearch
                                                    : material_icons::kContentPaste));
  text_->setText(isSearchMode ? QStringLiteral("No results found")
                              : QStringLiteral("Your clipboard items will appear here."));
}

QString EmptyStateWidget::message() const { return text_->text(); }

ClipboardView::ClipboardView(HistoryScreenDeps deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      animation_(deps_.clock, kPanelDuration, easeInOutCurve()) {
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(24);
  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  search_ = new SearchField(deps_.search, deps_.clock, content_);
  header->addWidget(search_, 1);
  filter_ = new ClipboardItemTypeFilter(deps_.search, deps_.clock, content_);
  header->addWidget(filter_);
  if (deps_.settings) header->addWidget(new IncognitoModeToggleButton(deps_.settings, content_));
  column->addLayout(header);
  // Copies that are not being saved are said above the list, not found out later.
  notice_ = new StorageNotice(deps_.storage, content_);
  column->addWidget(notice_);

  stack_ = new QStackedWidget(content_);
  model_ = new ClipboardHistoryModel(ClipboardItemTileDelegate::kThumbnail, this);
  delegate_ = new ClipboardItemTileDelegate(deps_.clock,
                                            historyTileTexts(deps_.settings, deps_.clock), this);
  list_ = new ClipboardHistoryListView(stack_);
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  // Clicks on rows are handled in eventFilter rather than by the list view's own selection.
  list_->viewport()->installEventFilter(this);
  stack_->addWidget(list_);
  empty_ = new EmptyStateWidget(false, stack_);
  stack_->addWidget(empty_);
  column->addWidget(stack_, 1);

  panel_ = new ClipboardItemDetailsView(
      deps_, {.close = [this] { deps_.detail->clearSelection(); },
              .copy =
                  [this] {
                    // Copy and pin act only while there is a selection and a copy of it.
                    if (hasItem_ && selected_)
                      foundation::detach(deps_.detail->copyToClipboard(*selected_),
                                         "Copying the selected item", "ClipboardView");
                  },
              .remove =
                  [this] {
                    if (!hasItem_ || !selected_) return;
                    // The item is copied before clearSelection, because onDetailState resets
                    // selected_ once the selection is gone.
                    const ClipboardItem item = *selected_;
                    deps_.detail->clearSelection();
                    foundation::detach(deps_.detail->deleteClipboardItem(item),
                                       "Deleting the selected item", "ClipboardView");
                  },
              .togglePin =
                  [this] {
                    if (hasItem_ && selected_)
                      foundation::detach(deps_.detail->togglePinClipboardItem(*selected_),
                                         "Pinning the selected item", "ClipboardView");
                  }});
  // Tapping the dimmed area closes the panel. The barrier stays hidden until the panel first
  // slides.
  barrier_ = new CustomBarrier(
      panel_, [this] { deps_.detail->clearSelection(); }, this);
  barrier_->hide();

  // The outcome of every paste through the shared holder, whoever started it.
  new SafeBlocListener<ClipboardDetailCubit>(
      deps_.detail,
      [](const ClipboardDetailState& a, const ClipboardDetailState& b) {
        // The listener reacts only when the paste status changes.
        return !(a.pasteToAppStatus == b.pasteToAppStatus);
      },
      [window = deps_.window](QWidget* context, const ClipboardDetailState& s) {
        if (!s.pasteToAppStatus) return;
        if (s.pasteToAppStatus->isError()) {
          SnackBars::show(context, SnackBar::text(QString::fromUtf8(kPasteFailed)));
        } else if (s.pasteToAppStatus->isSuccess() && window) {
          // After a successful paste the window hides, but only when a window controller exists.
          foundation::detach(window->hide(), "Hiding the window after a paste", "ClipboardView");
        }
      },
      nullptr, this);

  clipboardSub_ =
      deps_.clipboard->stream().listen([this](const ClipboardState&) { rebuildList(); });
  searchSub_ = deps_.search->stream().listen([this](const SearchState&) { rebuildList(); });
  detailSub_ =
      deps_.detail->stream().listen([this](const ClipboardDetailState&) { onDetailState(); });
  // The first pass builds both the list and the panel from the cubits' current states.
  rebuildList();
  onDetailState();
}

// Cancels the subscriptions and the pending timers so that none of them calls back into a
// destroyed view.
ClipboardView::~ClipboardView() {
  clipboardSub_.cancel();
  searchSub_.cancel();
  detailSub_.cancel();
  pendingClick_.cancel();
  longPress_.cancel();
}

bool ClipboardView::hiddenByItsWindow() const {
  // WA_WState_ExplicitShowHide is set only after the window was explicitly shown or hidden. A view
  // built before its window's first show therefore still builds its list.
  return !isVisible() && window()->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void ClipboardView::showEvent(QShowEvent*) {
  if (listWaits_) rebuildList();
  focusInput();
}

void ClipboardView::focusInput() {
  // The search field takes the focus when nothing is selected; the panel takes it once it is
  // visible.
  if (!isVisible()) return;
  if (!hasItem_)
    search_->editor()->setFocus(Qt::OtherFocusReason);
  else if (panel_->isVisible())
    panel_->setFocus(Qt::OtherFocusReason);
}

void ClipboardView::rebuildList() {
  // A capture while the window is hidden costs no list work (10,000 rows at a time); the rows
  // let their items go, so a large item that left the history is not held until the next show.
  if (hiddenByItsWindow()) {
    // The first hidden pass empties the model once; listWaits_ then marks the rebuild that
    // showEvent performs.
    if (!listWaits_) model_->setItems(ItemSlice(), ItemSlice());
    listWaits_ = true;
    return;
  }
  listWaits_ = false;
  const SearchState& s = deps_.search->state();
  const bool mode = s.isSearchMode();
  const ClipboardState& c = deps_.clipboard->state();
  // In search mode the rows come from the search results; otherwise they come from the whole
  // history.
  const auto [pinned, recent] = mode ? s.pinnedAndUnpinnedItems() : c.pinnedAndUnpinnedItems();
  const QString key = QString("list_%1_%2").arg(mode ? "true" : "false", filterText(s.filterType));
  model_->setItems(pinned, recent);
  // The list scrolls to the top only when the mode or filter changes, so new captures under the
  // same key leave the scroll where it is.
  if (key != listKey_) {
    listKey_ = key;
    list_->scrollToTop();
  }
  empty_->setSearchMode(mode);
  // An empty model shows the empty state, whose text follows the mode.
  stack_->setCurrentWidget(model_->isEmpty() ? static_cast<QWidget*>(empty_) : list_);
}

bool ClipboardView::showsEmptyState() const { return stack_->currentWidget() == empty_; }
QString ClipboardView::emptyMessage() const { return empty_->message(); }
bool ClipboardView::contentTakesInput() const {
  // The content takes input only when it is not made transparent by an open panel and the barrier
  // is hidden.
  return !content_->testAttribute(Qt::WA_TransparentForMouseEvents) && !barrier_->isVisible();
}

void ClipboardView::onDetailState() {
  const ClipboardDetailState& s = deps_.detail->state();
  const bool has = s.hasClipboardItem();
  // A pointer is set only when the cubit holds a loaded item.
  const ClipboardItem* item =
      s.clipboardItem && s.clipboardItem->value() ? &*s.clipboardItem->value() : nullptr;
  // One copy of the selection, shared with the panel: an item may hold a large image.
  if (!item) {
    selected_.reset();
  } else if (!selected_ || !(*item == *selected_)) {
    selected_ = std::make_shared<const ClipboardItem>(*item);
    if (has) panel_->setItem(selected_);
  }
  // The slide, focus and input blocking change only when having a selection flips.
  if (has == hasItem_) return;
  hasItem_ = has;
  // While the panel is open, clicks pass through the list to the barrier.
  content_->setAttribute(Qt::WA_TransparentForMouseEvents, has);
  // A closing panel keeps showing its item while it slides out.
  animatePanel(has);
  focusInput();
}

void ClipboardView::animatePanel(bool show) {
  const double from = value_;
  QPointer<ClipboardView> self(this);
  animation_.start(
      [self, from, show](double t) {
        if (!self) return;
        // The slide starts from the current value, so a reversal mid-slide continues smoothly.
        // Closing at 0.6 follows 0.6*(1-t); opening from 0.6 follows 0.6+0.4t.
        self->value_ = show ? from + (1 - from) * t : from * (1 - t);
        self->placePanel();
      },
      [self, show] {
        // Slid out: the panel lets its item (and its picture) go.
        if (self && !show && !self->hasItem_) self->panel_->setItem(nullptr);
      });
}

void ClipboardView::placePanel() {
  barrier_->setGeometry(rect());
  // appears is true only on the step where the barrier goes from hidden to shown.
  const bool appears = value_ > 0 && !barrier_->barrierShown();
  barrier_->setBarrierShown(value_ > 0);
  if (value_ > 0) barrier_->raise();
  const int w = ClipboardItemDetailsView::kWidth;
  // The panel's x is width - w + round((1-value)*w). At 0 it sits just off the right edge; at 1 it
  // sits flush right. With w = 400 and value 0.5, x is width - 200.
  panel_->setGeometry(width() - w + int((1 - value_) * w + 0.5), 0, w, height());
  // Hidden until its first step, the panel takes the focus once it can.
  if (appears && hasItem_) focusInput();
}

void ClipboardView::resizeEvent(QResizeEvent*) {
  content_->setGeometry(rect());
  placePanel();
}

const ClipboardItem* ClipboardView::itemAtRow(int row) const {
  // The pointer points into the model's entries and stays valid only until the next setItems.
  if (row < 0 || row >= model_->rowCount()) return nullptr;
  return model_->entryAt(row).item;
}

void ClipboardView::clickRow(int row) {
  const ClipboardItem* item = itemAtRow(row);
  if (!item) return;
  // Cancels any earlier pending click, so only the latest click can select.
  pendingClick_.cancel();
  // A click counts once it can no longer become a double click.
  QPointer<ClipboardView> self(this);
  pendingClick_ = deps_.clock->singleShot(
      std::chrono::milliseconds(QApplication::doubleClickInterval()), [self, item = *item] {
        if (self) self->deps_.detail->setClipboardItem(item);
      });
}

void ClipboardView::doubleClickRow(int row) {
  pendingClick_.cancel();
  const ClipboardItem* item = itemAtRow(row);
  // Nothing happens without a window controller and a valid last frontmost app to paste into.
  if (!item || !deps_.window) return;
  const auto app = deps_.window->lastFrontmostApp();
  if (!app || !app->isValid()) return;
  foundation::detach(deps_.detail->handlePasteToApp(app->bundleId, *item),
                     "Pasting an item into the application", "ClipboardItemTile");
}

ClipboardContextMenu* ClipboardView::openContextMenu(int row, const QPoint& globalPos, bool show) {
  const ClipboardItem* found = itemAtRow(row);
  if (!found) return nullptr;
  const ClipboardItem item = *found;
  const std::optional<SourceApp> app =
      deps_.window ? deps_.window->lastFrontmostApp() : std::optional<SourceApp>();
  const auto& texts = localizationsOf(this);
  QPointer<ClipboardView> self(this);
  auto* menu = new ClipboardContextMenu(
      buildMenuEntries(item, app, [&texts](const QString& name) { return texts.pasteToApp(name); }),
      [self, item, app](ClipboardMenuAction action) {
        if (self) self->runMenuAction(action, item, app);
      },
      this);
  // The menu deletes itself once closed. When show is false it is returned unshown to the caller.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (show) {
    const QRect area(mapToGlobal(QPoint(0, 0)), size());
    // The menu is placed within the view's area in global coordinates.
    menu->popup(ClipboardContextMenu::placement(globalPos, menu->sizeHint(), area));
  }
  return menu;
}

void ClipboardView::runMenuAction(ClipboardMenuAction action, const ClipboardItem& item,
                                  const std::optional<SourceApp>& lastActiveApp) {
  auto detail = deps_.detail;
  using A = ClipboardMenuAction;
  // A partial item is read whole before any action. Clearing the history is the only action that
  // does not need the item.
  if (item.partial && action != A::clearHistory) {
    foundation::detach(
        runOnWholeItem(QPointer<ClipboardView>(this), detail, action, item, lastActiveApp),
        "Reading an item for its menu", "ClipboardContextMenu");
    return;
  }
  switch (action) {
    case A::pasteToApp:
      if (lastActiveApp && lastActiveApp->isValid())
        foundation::detach(detail->handlePasteToApp(lastActiveApp->bundleId, item),
                           "Pasting an item into the application", "ClipboardContextMenu");
      return;
    case A::appendToClipboard:
      foundation::detach(detail->copyToClipboard(item), "Copying an item", "ClipboardContextMenu");
      return;
    case A::openLink:
      // A link of another kind is never opened; one the desktop cannot open is told.
      if (const auto url = linkToOpen(item.content); url && deps_.openUrl)
        foundation::detach(openLinkTellingFailure(QPointer<QWidget>(this), deps_.openUrl, url,
                                                  url->toString(), deps_.clock),
                           "Opening a link", "ClipboardContextMenu");
      return;
    case A::copyPath:
      if (deps_.writePlainText)
        deps_.writePlainText(QString::fromStdString(item.filePath.value_or("")));
      return;
    case A::edit:
      // The item is selected first, so the editor opens on the cubit's current item.
      detail->setClipboardItem(item);
      if (deps_.openEditor) deps_.openEditor(item);
      return;
    case A::togglePin:
      foundation::detach(detail->togglePinClipboardItem(item), "Pinning an item",
                         "ClipboardContextMenu");
      return;
    case A::deleteItem:
      foundation::detach(detail->deleteClipboardItem(item), "Deleting an item",
                         "ClipboardContextMenu");
      return;
    case A::clearHistory:
      foundation::detach(deps_.clipboard->clearClipboard(), "Clearing the history",
                         "ClipboardContextMenu");
      return;
    case A::share:
      if (deps_.share)
        foundation::detach(shareItem(QPointer<QWidget>(this), deps_.share, item), "Sharing an item",
                           "ClipboardContextMenu");
      return;
  }
}

bool ClipboardView::eventFilter(QObject* watched, QEvent* event) {
  // Only the list's viewport is filtered; every other watched object goes to the base.
  if (watched != list_->viewport()) return QWidget::eventFilter(watched, event);
  const auto type = event->type();
  if (type == QEvent::MouseMove) {
    // Moving away ends a long press before it opens anything.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (longPress_.isActive() &&
        (mouse->pos() - pressPos_).manhattanLength() > QApplication::startDragDistance())
      longPress_.cancel();
    // Move events are not consumed, so the list still sees them.
    return false;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const int row = list_->indexAt(mouse->pos()).row();
  // A right press opens the menu at once and cancels any long press in progress.
  if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
    longPress_.cancel();
    openContextMenu(row, mouse->globalPos());
    return true;
  }
  if (mouse->button() != Qt::LeftButton) return false;
  if (type == QEvent::MouseButtonPress) {
    // The menu a long press opens takes that press's release, so nothing carries over.
    ignoreRelease_ = false;
    pressPos_ = mouse->pos();
    longPress_.cancel();
    if (itemAtRow(row)) {
      QPointer<ClipboardView> self(this);
      longPress_ = deps_.clock->singleShot(kLongPress, [self, row, at = mouse->globalPos()] {
        if (!self) return;
        self->ignoreRelease_ = true;
        self->pendingClick_.cancel();
        self->openContextMenu(row, at);
      });
    }
    // Presses are consumed so the list view never selects a row on its own. The long-press timer
    // starts only over a row.
    return true;
  }
  if (type == QEvent::MouseButtonDblClick) {
    longPress_.cancel();
    // Qt sends press, release, double click, release. The first release scheduled a click, this
    // cancels it and pastes, and the flag swallows the second release.
    ignoreRelease_ = true;
    doubleClickRow(row);
    return true;
  }
  longPress_.cancel();
  // A release after a long press or a double click is swallowed once, and the flag is reset.
  if (std::exchange(ignoreRelease_, false)) return true;
  clickRow(row);
  return true;
}

QWidget* buildClipboardPage(HistoryScreenDeps deps, QWidget* parent) {
  return new ClipboardView(std::move(deps), parent);
}

SnippetsPage::SnippetsPage(QWidget* parent) : QWidget(parent) {}

void SnippetsPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor blueGrey(0x45, 0x5A, 0x64);
  p.setPen(QPen(blueGrey, 2));
  // The box is inset by 1px so the 2px pen stays inside the widget. The page is this frame with
  // its two diagonals.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.drawRect(box);
  p.drawLine(box.topLeft(), box.bottomRight());
  p.drawLine(box.topRight(), box.bottomLeft());
}

}  // namespace corvane
