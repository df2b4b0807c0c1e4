#pragma once

#include <QAbstractItemView>
#include <vector>

namespace corvane {

class ClipboardHistoryModel;

// The list of ClipboardHistoryModel's rows, painted by ClipboardItemTileDelegate: one column of
// rows as tall as the delegate makes each kind (header, item, item with a picture), scrolled
// by the pixel, with hover tracking, no frame, no selection and nothing painted behind the
// rows. A new list is laid out from the model's rows without asking for each row's size: a
// capture at 10,000 items costs the rows on screen, not the whole history. UI thread.
class ClipboardHistoryListView : public QAbstractItemView {
  Q_OBJECT
 public:
  explicit ClipboardHistoryListView(QWidget* parent = nullptr);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void reset() override;
  void doItemsLayout() override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QVector<int>& roles = QVector<int>()) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  void verticalScrollbarValueChanged(int value) override;

 private:
  // Where the rows are. The history model's rows are as tall as their kind (header, item,
  // item with a picture): their places follow from the counts of each kind before them, so a
  // new list of 10,000 items is laid out from its picture rows alone. Other models' rows are
  // measured one by one.
  struct Layout {
    int rows = 0;
    bool byKind = false;
    int header = 0, item = 0, picture = 0;
    int secondHeader = -1;      // the "Recent" header below the pinned items, if any
    std::vector<int> pictures;  // the rows with a picture, ascending
    std::vector<int> tops;      // other models: each row's top, and the content's height
  };
  const Layout& layout() const;
  // The row's top in content coordinates; the content's height for the row past the last.
  int topOf(int row) const;
  void relayout();
  int rowAt(int contentY) const;
  QRect rowRect(int row) const;
  void setHoverRow(int row);

  // What the viewport shows of the rows painted last, so that after a new list the rows it
  // still has, moved by the same distance, are moved on screen instead of painted again (a
  // capture moves every row below the header by one).
  struct Shown {
    std::size_t item = 0;  // a hash of the item's id; 0 for a header
    bool pinned = false;
    QString key;
    QRect rect;  // in the viewport
  };
  bool moveShownRows();
  void forgetShown(const QRegion& area);
  std::vector<Shown> shown_;
  QRgb shownBackground_ = 0;

  mutable Layout layout_;
  mutable bool stale_ = true;
  bool resetLaidOut_ = false;
  int hoverRow_ = -1;
  bool hovering_ = false;
  QPoint hoverPos_;  // where the pointer was last seen over the viewport
};

}  // namespace corvane
