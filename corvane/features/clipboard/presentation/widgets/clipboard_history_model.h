#pragma once

#include <QAbstractListModel>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/domain/entities/item_slice.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_image_cache.h"

namespace corvane {

// The history list as rows over the shared immutable item lists: a "Pinned" header and the
// pinned items, then a "Recent" header and the other items (a section without items has no
// header). Rows are worked out from the two lists, which the model holds: nothing is copied or
// built per item when a capture brings a new list. UI thread.
class ClipboardHistoryModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // EntryKind
    KeyRole,                      // "header:Pinned", "pinned:<id>", "recent:<id>"
    ItemIdRole,                   // the item's id (items only)
    ItemTypeRole,                 // ClipboardItemType as int (items only)
    IsPinnedRole,                 // whether the row is in the pinned section
    ThumbnailRole,                // QImage of an image item or image file; null while decoding
    ImageFailedRole,              // whether its image could not be decoded
  };
  enum class EntryKind { header, item };

  struct Entry {
    EntryKind kind = EntryKind::item;
    bool pinned = false;                       // in the pinned section
    const ClipboardItem* item = nullptr;       // into pinnedItems() or recentItems()
    const ItemList::Shared* shared = nullptr;  // the item as the list holds it
  };

  // thumbnailSide: the thumbnails' box in device pixels.
  explicit ClipboardHistoryModel(int thumbnailSide = 30, QObject* parent = nullptr);

  // Shows new lists. When the rows stay the same sequence (same sections, same ids in order),
  // only the rows whose item changed are announced; otherwise the model is reset. Thumbnails
  // are kept by item id either way.
  void setItems(ClipboardItemList pinned, ClipboardItemList recent);
  // The same from views of the state holders' shared lists (no item is copied).
  void setItems(const ItemSlice& pinned, const ItemSlice& recent);

  int rowCount(const QModelIndex& parent = {}) const override;
  // Without the base's checks through the virtual counts: the view's layout asks for every row.
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  Entry entryAt(int row) const;
  // The section title of a header row.
  static QString headerTitle(bool pinned);
  // The row of an item id, or -1.
  int rowOf(const std::string& itemId) const;
  ClipboardImageCache::Thumbnail thumbnailAt(int row) const;
  bool isEmpty() const { return pinned_.empty() && recent_.empty(); }
  // Whether the row is a section header, without reading an item.
  bool isHeaderRow(int row) const { return row == 0 || (row == pinnedRows() && !pinned_.empty()); }
  // The item rows shown with a picture, ascending: from the lists' facts when they are live
  // lists, so a new list is laid out without reading its items.
  const std::vector<int>& pictureRows() const { return pictureRows_; }

  ClipboardImageCache& images() { return *images_; }
  const ItemSlice& pinnedItems() const { return pinned_; }
  const ItemSlice& recentItems() const { return recent_; }

 private:
  // Rows of the pinned section (its header included), 0 when it has no item.
  int pinnedRows() const { return pinned_.empty() ? 0 : int(pinned_.size()) + 1; }
  int rows() const { return pinnedRows() + (recent_.empty() ? 0 : int(recent_.size()) + 1); }
  const ClipboardItemList& listOf(const Entry& entry) const;
  void findPictureRows();

  ItemSlice pinned_;
  ItemSlice recent_;
  // Made at the first rowOf after new lists (thumbnails, tests): a capture at
  // 10,000 items must not rebuild it. Its keys are ids of the held lists.
  mutable std::unordered_map<std::string_view, int> rowById_;
  mutable bool rowByIdStale_ = true;
  std::vector<int> pictureRows_;
  std::unique_ptr<ClipboardImageCache> images_;
};

}  // namespace corvane
