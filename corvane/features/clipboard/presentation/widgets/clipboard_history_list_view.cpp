#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"

#include <QEvent>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"

namespace corvane {

ClipboardHistoryListView::ClipboardHistoryListView(QWidget* parent) : QAbstractItemView(parent) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QAbstractItemView { background: transparent; border: none; }"));
}

const std::vector<int>& ClipboardHistoryListView::tops() const {
  const QAbstractItemModel* source = model();
  const int rows = source ? source->rowCount(rootIndex()) : 0;
  if (!stale_ && int(tops_.size()) == rows + 1) return tops_;
  stale_ = false;
  tops_.assign(std::size_t(rows) + 1, 0);
  if (rows == 0) return tops_;
  const QStyleOptionViewItem option = viewOptions();
  const auto heightOf = [&](int row) {
    return itemDelegate()->sizeHint(option, source->index(row, 0, rootIndex())).height();
  };
  const auto* history = qobject_cast<const ClipboardHistoryModel*>(source);
  if (!history) {
    for (int r = 0; r < rows; ++r) tops_[std::size_t(r) + 1] = tops_[std::size_t(r)] + heightOf(r);
    return tops_;
  }
  // Every row of a kind is as tall as the first of that kind: the delegate is asked three
  // times, and no item is read.
  const std::vector<int>& pictures = history->pictureRows();
  int header = -1, item = -1, picture = pictures.empty() ? -1 : heightOf(pictures.front());
  auto next = pictures.begin();
  for (int r = 0; r < rows; ++r) {
    int height;
    if (history->isHeaderRow(r)) {
      if (header < 0) header = heightOf(r);
      height = header;
    } else if (next != pictures.end() && *next == r) {
      height = picture;
      ++next;
    } else {
      if (item < 0) item = heightOf(r);
      height = item;
    }
    tops_[std::size_t(r) + 1] = tops_[std::size_t(r)] + height;
  }
  return tops_;
}

void ClipboardHistoryListView::relayout() {
  stale_ = true;
  updateGeometries();
  viewport()->update();
}

int ClipboardHistoryListView::rowAt(int contentY) const {
  const auto& t = tops();
  if (contentY < 0 || contentY >= t.back()) return -1;
  return int(std::upper_bound(t.begin(), t.end(), contentY) - t.begin()) - 1;
}

QRect ClipboardHistoryListView::rowRect(int row) const {
  const auto& t = tops();
  if (row < 0 || row + 1 >= int(t.size())) return {};
  const auto top = t[std::size_t(row)];
  return {0, top - verticalOffset(), viewport()->width(), t[std::size_t(row) + 1] - top};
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
  relayout();
  resetLaidOut_ = true;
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
  if (!model() || !itemDelegate()) return;
  QPainter painter(viewport());
  const auto& t = tops();
  const int offset = verticalOffset();
  const QRect area = event->rect();
  QStyleOptionViewItem option = viewOptions();
  const int rows = int(t.size()) - 1;
  for (int row = std::max(0, rowAt(area.top() + offset)); row < rows; ++row) {
    if (t[std::size_t(row)] - offset > area.bottom()) break;
    option.rect = rowRect(row);
    if (row == hoverRow_)
      option.state |= QStyle::State_MouseOver;
    else
      option.state &= ~QStyle::State_MouseOver;
    itemDelegate()->paint(&painter, option, model()->index(row, 0, rootIndex()));
  }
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
  viewport()->update();  // nothing of it can be moved: what lies behind shows through
}

void ClipboardHistoryListView::updateGeometries() {
  const auto& t = tops();
  const int height = viewport()->height();
  // As a list view scrolled by the pixel steps: by its first row's height.
  verticalScrollBar()->setSingleStep(t.size() > 1 ? t[1] : 1);
  verticalScrollBar()->setPageStep(height);
  verticalScrollBar()->setRange(0, std::max(0, t.back() - height));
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
