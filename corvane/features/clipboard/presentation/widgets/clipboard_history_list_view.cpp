#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"

#include <QEvent>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"

namespace corvane {

namespace {

// Which item a row shows, to find the rows painted before (an equal hash only says where to
// compare what the rows show).
std::size_t itemHash(const ClipboardHistoryModel::Entry& entry) {
  return entry.item ? std::hash<std::string>{}(entry.item->id) | 1 : 0;
}

}  // namespace

ClipboardHistoryListView::ClipboardHistoryListView(QWidget* parent) : QAbstractItemView(parent) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  // The rows are drawn on the page's background (the theme's window background) and the rest
  // is filled with it, so what lies behind the list is not painted first at every capture.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QAbstractItemView { background: transparent; border: none; }"));
}

const ClipboardHistoryListView::Layout& ClipboardHistoryListView::layout() const {
  const QAbstractItemModel* source = model();
  const int rows = source ? source->rowCount(rootIndex()) : 0;
  if (!stale_ && layout_.rows == rows) return layout_;
  stale_ = false;
  layout_ = Layout{};
  layout_.rows = rows;
  if (rows == 0) return layout_;
  // The rows' heights depend on their kind and the row's width only: the view's full options
  // (style, palette, font) are not worked out for them.
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, viewport()->width(), 0);
  const auto heightOf = [&](int row) {
    return itemDelegate()->sizeHint(option, source->index(row, 0, rootIndex())).height();
  };
  const auto* history = qobject_cast<const ClipboardHistoryModel*>(source);
  if (!history) {
    layout_.tops.assign(std::size_t(rows) + 1, 0);
    for (int r = 0; r < rows; ++r)
      layout_.tops[std::size_t(r) + 1] = layout_.tops[std::size_t(r)] + heightOf(r);
    return layout_;
  }
  // Every row of a kind is as tall as the first of that kind: the delegate is asked three
  // times, no item is read, and a row's place is worked out from the rows before it.
  layout_.byKind = true;
  layout_.pictures = history->pictureRows();
  const std::size_t pinned = history->pinnedItems().size();
  if (pinned > 0 && !history->recentItems().empty()) layout_.secondHeader = int(pinned) + 1;
  layout_.header = heightOf(0);
  if (!layout_.pictures.empty()) layout_.picture = heightOf(layout_.pictures.front());
  // The first item row that shows no picture.
  int row = 1;
  for (const int picture : layout_.pictures) {
    if (picture != row) break;
    ++row;
  }
  if (row == layout_.secondHeader) ++row;
  while (row < rows && std::binary_search(layout_.pictures.begin(), layout_.pictures.end(), row))
    ++row;
  if (row < rows) layout_.item = heightOf(row);
  return layout_;
}

int ClipboardHistoryListView::topOf(int row) const {
  const Layout& l = layout();
  if (!l.byKind) return l.tops.empty() ? 0 : l.tops[std::size_t(row)];
  const int headers = (row > 0 ? 1 : 0) + (l.secondHeader >= 0 && row > l.secondHeader ? 1 : 0);
  const int pictures =
      int(std::lower_bound(l.pictures.begin(), l.pictures.end(), row) - l.pictures.begin());
  return headers * l.header + pictures * l.picture + (row - headers - pictures) * l.item;
}

void ClipboardHistoryListView::relayout() {
  stale_ = true;
  updateGeometries();
  viewport()->update();
}

int ClipboardHistoryListView::rowAt(int contentY) const {
  const int rows = layout().rows;
  if (contentY < 0 || contentY >= topOf(rows)) return -1;
  // The last row whose top is at or above contentY.
  int low = 0, high = rows - 1;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (topOf(mid) <= contentY)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

QRect ClipboardHistoryListView::rowRect(int row) const {
  if (row < 0 || row >= layout().rows) return {};
  const int top = topOf(row);
  return {0, top - verticalOffset(), viewport()->width(), topOf(row + 1) - top};
}

QRect ClipboardHistoryListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return {};
  return rowRect(index.row());
}

void ClipboardHistoryListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const QRect rect = visualRect(index);
  if (!rect.isValid()) return;
  const int height = viewport()->height();
  const int top = rect.top() + verticalOffset();
  int value = verticalOffset();
  switch (hint) {
    case PositionAtTop:
      value = top;
      break;
    case PositionAtBottom:
      value = top + rect.height() - height;
      break;
    case PositionAtCenter:
      value = top - (height - rect.height()) / 2;
      break;
    case EnsureVisible:
      if (rect.top() < 0)
        value = top;
      else if (rect.bottom() >= height)
        value = std::min(top, top + rect.height() - height);
      break;
  }
  verticalScrollBar()->setValue(value);
}

QModelIndex ClipboardHistoryListView::indexAt(const QPoint& point) const {
  if (!model() || point.x() < 0 || point.x() >= viewport()->width()) return {};
  const int row = rowAt(point.y() + verticalOffset());
  return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

void ClipboardHistoryListView::reset() {
  QAbstractItemView::reset();
  hoverRow_ = -1;
  stale_ = true;
  updateGeometries();
  if (!moveShownRows()) {
    shown_.clear();
    viewport()->update();
  }
  resetLaidOut_ = true;
}

bool ClipboardHistoryListView::moveShownRows() {
  const auto* delegate = qobject_cast<const ClipboardItemTileDelegate*>(itemDelegate());
  const auto* history = qobject_cast<const ClipboardHistoryModel*>(model());
  if (!delegate || !history || shown_.empty() || verticalOffset() != 0 ||
      shownBackground_ != currentTheme().colors.windowBackground.rgba())
    return false;
  const QRect area = viewport()->rect();
  const int rows = layout().rows;
  // The rows now on screen, and the tops at which each was painted as it looks now.
  struct Row {
    QRect rect;
    std::vector<int> paintedAt;
    bool at(int top) const {
      return std::find(paintedAt.begin(), paintedAt.end(), top) != paintedAt.end();
    }
  };
  std::vector<Row> now;
  std::vector<std::vector<const Shown*>> same;  // the records of each row's item, by id
  bool down = false;
  for (int row = 0; row < rows; ++row) {
    const QRect rect = rowRect(row);
    if (rect.top() > area.bottom()) break;
    const ClipboardHistoryModel::Entry entry = history->entryAt(row);
    std::vector<const Shown*> of;
    for (const Shown& s : shown_)
      if (s.rect.size() == rect.size() && s.pinned == entry.pinned && s.item == itemHash(entry)) {
        of.push_back(&s);
        down = down || s.rect.top() < rect.top();
      }
    now.push_back({rect, {}});
    same.push_back(std::move(of));
  }
  // Nothing on screen came from above it (a new filter, a deletion): painted whole, without
  // working out what each row shows.
  if (!down) return false;
  QStyleOptionViewItem option;
  option.widget = this;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (same[i].empty()) continue;
    const int row = int(i);
    option.rect = now[i].rect;
    option.state = row == hoverRow_ ? QStyle::State_MouseOver : QStyle::State_None;
    const QString key = delegate->rowKey(option, model()->index(row, 0, rootIndex()));
    for (const Shown* s : same[i])
      if (s->key == key) now[i].paintedAt.push_back(s->rect.top());
  }
  // The distance most rows moved down by.
  int dy = 0, most = 0;
  for (const Row& r : now)
    for (const int top : r.paintedAt) {
      const int by = r.rect.top() - top;
      if (by <= 0 || by == dy) continue;
      const auto count = std::count_if(now.begin(), now.end(),
                                       [&](const Row& o) { return o.at(o.rect.top() - by); });
      if (count > most) most = int(count), dy = by;
    }
  if (dy == 0 || dy >= area.height()) return false;
  // From the first of them down the pixels move by dy; the strip they leave is painted again.
  int from = area.bottom() + 1;
  for (const Row& r : now)
    if (r.at(r.rect.top() - dy)) from = std::min(from, r.rect.top() - dy);
  viewport()->scroll(0, dy, QRect(0, from, area.width(), area.bottom() + 1 - from));
  std::vector<Shown> kept;
  for (Shown s : shown_) {
    if (s.rect.top() < from && s.rect.bottom() >= from) continue;  // cut by the move
    if (s.rect.top() >= from) s.rect.translate(0, dy);
    if (s.rect.top() < from + dy && s.rect.bottom() >= from) continue;  // in the strip left
    // A row that goes on below the viewport shows the part in it (nothing moves up).
    if (s.rect.top() > area.bottom()) continue;
    kept.push_back(std::move(s));
  }
  shown_ = std::move(kept);
  // A row that does not show now what it must is painted again.
  for (const Row& r : now) {
    const bool stays = r.rect.bottom() < from      ? r.at(r.rect.top())
                       : r.rect.top() >= from + dy ? r.at(r.rect.top() - dy)
                                                   : false;
    if (!stays) {
      forgetShown(r.rect);
      viewport()->update(r.rect);
    }
  }
  // Below the last row, the window's background.
  const int end = topOf(rows);
  if (end <= area.bottom()) {
    const QRect below(0, end, area.width(), area.bottom() + 1 - end);
    forgetShown(below);
    viewport()->update(below);
  }
  return true;
}

void ClipboardHistoryListView::forgetShown(const QRegion& area) {
  std::erase_if(shown_, [&](const Shown& s) { return area.intersects(s.rect); });
}

void ClipboardHistoryListView::doItemsLayout() {
  // The layout a reset asks for comes after it: when nothing changed since, the rows are laid
  // out and about to be painted already (a capture would paint them twice).
  if (std::exchange(resetLaidOut_, false) && !stale_) {
    updateGeometries();
    return;
  }
  stale_ = true;
  QAbstractItemView::doItemsLayout();
}

QModelIndex ClipboardHistoryListView::moveCursor(CursorAction, Qt::KeyboardModifiers) {
  return currentIndex();
}

int ClipboardHistoryListView::verticalOffset() const { return verticalScrollBar()->value(); }

QRegion ClipboardHistoryListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QItemSelectionRange& range : selection)
    for (int row = range.top(); row <= range.bottom(); ++row) region += rowRect(row);
  return region;
}

void ClipboardHistoryListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  const QRegion& region = event->region();
  QStyleOptionViewItem option = viewOptions();
  const auto* delegate = qobject_cast<const ClipboardItemTileDelegate*>(itemDelegate());
  const auto* history = qobject_cast<const ClipboardHistoryModel*>(model());
  const QRect inView = viewport()->rect();
  const QRgb background = currentTheme().colors.windowBackground.rgba();
  if (background != shownBackground_) shown_.clear();
  shownBackground_ = background;
  forgetShown(region);
  // Each row covers its whole rect; below the last, the window's background.
  int painted = area.top();
  if (model() && itemDelegate()) {
    const int rows = layout().rows;
    const int offset = verticalOffset();
    // An area below the last row starts past it.
    int first = rowAt(area.top() + offset);
    if (first < 0) first = area.top() + offset < 0 ? 0 : rows;
    for (int row = first; row < rows; ++row) {
      option.rect = rowRect(row);
      if (option.rect.top() > area.bottom()) break;
      painted = option.rect.bottom() + 1;
      if (!region.intersects(option.rect)) continue;  // between the parts of the area
      if (row == hoverRow_)
        option.state |= QStyle::State_MouseOver;
      else
        option.state &= ~QStyle::State_MouseOver;
      itemDelegate()->paint(&painter, option, model()->index(row, 0, rootIndex()));
      // Only a row painted whole (where it is on screen) is known there.
      const QRect visible = option.rect & inView;
      if (delegate && history && option.rect.top() >= 0 &&
          (region.rectCount() == 1 ? area.contains(visible)
                                   : (QRegion(visible) - region).isEmpty())) {
        const ClipboardHistoryModel::Entry entry = history->entryAt(row);
        shown_.push_back({itemHash(entry), entry.pinned, delegate->paintedKey(), option.rect});
      }
    }
  }
  if (painted <= area.bottom())
    painter.fillRect(QRect(area.left(), painted, area.width(), area.bottom() + 1 - painted),
                     currentTheme().colors.windowBackground);
}

void ClipboardHistoryListView::setHoverRow(int row) {
  if (row == hoverRow_) return;
  viewport()->update(rowRect(hoverRow_));
  hoverRow_ = row;
  viewport()->update(rowRect(hoverRow_));
}

bool ClipboardHistoryListView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
      hovering_ = true;
      hoverPos_ = static_cast<QHoverEvent*>(event)->pos();
      setHoverRow(indexAt(hoverPos_).row());
      break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
      hovering_ = false;
      setHoverRow(-1);
      break;
    default:
      break;
  }
  return QAbstractItemView::viewportEvent(event);
}

void ClipboardHistoryListView::verticalScrollbarValueChanged(int value) {
  QAbstractItemView::verticalScrollbarValueChanged(value);
  // The row that came under a pointer that stayed is the hovered one.
  if (hovering_) setHoverRow(indexAt(hoverPos_).row());
}

void ClipboardHistoryListView::scrollContentsBy(int dx, int dy) {
  QAbstractItemView::scrollContentsBy(dx, dy);
  shown_.clear();
  viewport()->update();  // nothing of it can be moved: what lies behind shows through
}

void ClipboardHistoryListView::updateGeometries() {
  const int rows = layout().rows;
  const int height = viewport()->height();
  // As a list view scrolled by the pixel steps: by its first row's height.
  verticalScrollBar()->setSingleStep(rows > 0 ? topOf(1) : 1);
  verticalScrollBar()->setPageStep(height);
  verticalScrollBar()->setRange(0, std::max(0, topOf(rows) - height));
  QAbstractItemView::updateGeometries();
}

void ClipboardHistoryListView::dataChanged(const QModelIndex& topLeft,
                                           const QModelIndex& bottomRight,
                                           const QVector<int>& roles) {
  // A changed item may change its row's kind; a thumbnail that arrives does not.
  if (roles.isEmpty()) {
    stale_ = true;
    updateGeometries();
  }
  QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void ClipboardHistoryListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  relayout();
}

void ClipboardHistoryListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  stale_ = true;  // laid out again once they are gone
}

}  // namespace corvane
