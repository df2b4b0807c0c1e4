/*
 * Presents the pinned and recent item slices as one flat list of rows, each section led by a
 * header row, with every row placed from the two slice sizes alone. setItems either resets the
 * model, when the sequence of ids changes, or compares items position by position and announces
 * each run of changed rows. Both paths clear the id-to-row map and recompute the picture rows that
 * the list view lays out from. The map is rebuilt lazily at the next rowOf, which the thumbnail
 * cache's signal uses to find the row to refresh. Data reads go through entryAt, which maps a row
 * to its section and slice position.
 */
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"

#include "corvane/features/clipboard/data/database/live_item_list.h"
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"
#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"

namespace corvane {

namespace {

// The same items in the same order, by id.
bool sameIds(const ItemSlice& a, const ItemSlice& b) {
  // Only ids are compared, so an item whose content changed under the same id keeps the sequences
  // equal and setItems takes its per-row path.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id) return false;
  return true;
}

}  // namespace

ClipboardHistoryModel::ClipboardHistoryModel(int thumbnailSide, QObject* parent)
    : QAbstractListModel(parent), images_(std::make_unique<ClipboardImageCache>(thumbnailSide)) {
  // Naming the roles lets the list view repaint the row without laying out again, since it does
  // that only when roles is empty.
  connect(images_.get(), &ClipboardImageCache::thumbnailReady, this, [this](const QString& id) {
    const int row = rowOf(id.toStdString());
    if (row < 0) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {ThumbnailRole, ImageFailedRole});
  });
  // A large text found to be code (or not) after its row was shown: the row shows it now.
  connect(ClipboardItemCodeExtension::notifier(), &CodeDetectionNotifier::detected, this,
          [this](const QString& contentHash) {
            // Every row is scanned because several items can share one content hash. The roles are
            // left empty, so the view lays the row out again.
            const std::string hash = contentHash.toStdString();
            for (int row = 0; row < rows(); ++row)
              if (const Entry entry = entryAt(row); entry.item && entry.item->contentHash == hash)
                Q_EMIT dataChanged(index(row), index(row));
          });
}

QString ClipboardHistoryModel::headerTitle(bool pinned) {
  return pinned ? QStringLiteral("Pinned") : QStringLiteral("Recent");
}

ClipboardHistoryModel::Entry ClipboardHistoryModel::entryAt(int row) const {
  // With 2 pinned and 3 recent items, pinnedEnd is 3. Row 0 is the Pinned header, row 2 is
  // pinned_[1], row 3 is the Recent header and row 5 is recent_[1]. With no pinned item, pinnedEnd
  // is 0 and row 0 is the Recent header.
  const int pinnedEnd = pinnedRows();
  const bool pinned = row < pinnedEnd;
  const int at = pinned ? row : row - pinnedEnd;
  if (at == 0) return Entry{EntryKind::header, pinned, nullptr};
  const ItemSlice& slice = pinned ? pinned_ : recent_;
  const ItemList::Shared& shared = slice.shared(std::size_t(at - 1));
  return Entry{EntryKind::item, pinned, shared.get(), &shared};
}

void ClipboardHistoryModel::setItems(ClipboardItemList pinned, ClipboardItemList recent) {
  setItems(ItemSlice(std::move(pinned)), ItemSlice(std::move(recent)));
}

void ClipboardHistoryModel::setItems(const ItemSlice& pinned, const ItemSlice& recent) {
  // A capture puts a new item first, so a new list differs at its first rows.
  if (!sameIds(pinned, pinned_) || !sameIds(recent, recent_)) {
    beginResetModel();
    pinned_ = pinned;
    recent_ = recent;
    rowById_.clear();
    rowByIdStale_ = true;
    // Picture rows are found before endResetModel, because the view's reset lays out from
    // pictureRows().
    findPictureRows();
    endResetModel();
    return;
  }
  // The old lists stay alive until the changes are known.
  const ItemSlice oldPinned = std::exchange(pinned_, pinned);
  const ItemSlice oldRecent = std::exchange(recent_, recent);
  // Its keys are the ids of the old lists.
  rowById_.clear();
  rowByIdStale_ = true;
  findPictureRows();
  // One flag per row; header rows stay false.
  std::vector<bool> changed(std::size_t(rows()), false);
  // A section's items start below its header.
  const auto compare = [&changed](const ItemSlice& now, const ItemSlice& old, std::size_t first) {
    // sameIds guaranteed equal sizes, so old[i] is always in range.
    for (std::size_t i = 0; i < now.size(); ++i) changed[first + i] = !(now[i] == old[i]);
  };
  if (!pinned_.empty()) compare(pinned_, oldPinned, 1);
  // Recent items start past the pinned rows and the Recent header: with 2 pinned items, at row 4.
  if (!recent_.empty()) compare(recent_, oldRecent, std::size_t(pinnedRows()) + 1);
  // One announcement per run of changed rows.
  for (std::size_t i = 0; i < changed.size();) {
    if (!changed[i]) {
      ++i;
      continue;
    }
    // end grows to the last row of the run: flags 0,1,1,0,1 give one announcement for rows 1–2 and
    // another for row 4.
    std::size_t end = i;
    while (end + 1 < changed.size() && changed[end + 1]) ++end;
    // No roles are named, so the list view lays these rows out again.
    Q_EMIT dataChanged(index(int(i)), index(int(end)));
    i = end + 1;
  }
}

void ClipboardHistoryModel::findPictureRows() {
  pictureRows_.clear();
  const auto add = [this](const ItemSlice& slice, int firstRow) {
    // For live lists, the facts give thumbnail positions in the source list; indexOf maps each to
    // the slice and skips positions it has no index for, so no item is read.
    if (const ItemListFacts* facts = factsOf(slice.source())) {
      for (const std::uint32_t at : facts->thumbnails)
        if (const auto i = slice.indexOf(at)) pictureRows_.push_back(firstRow + int(*i));
      return;
    }
    for (std::size_t i = 0; i < slice.size(); ++i)
      if (ClipboardImageCache::hasImage(slice[i])) pictureRows_.push_back(firstRow + int(i));
  };
  // Pinned rows are added first, so they precede the recent ones in the vector.
  if (!pinned_.empty()) add(pinned_, 1);
  if (!recent_.empty()) add(recent_, pinnedRows() + 1);
}

int ClipboardHistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows();
}

QModelIndex ClipboardHistoryModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || column != 0 || row < 0 || row >= rows()) return {};
  return createIndex(row, 0);
}

int ClipboardHistoryModel::rowOf(const std::string& itemId) const {
  // Built on first use after new lists; emplace keeps the first row for an id seen twice. Keys
  // view the held items' ids, which is why every setItems clears the map.
  if (rowByIdStale_) {
    const int rowCount = rows();
    rowById_.reserve(std::size_t(rowCount));
    for (int row = 0; row < rowCount; ++row)
      if (const Entry entry = entryAt(row); entry.item != nullptr)
        rowById_.emplace(entry.item->id, row);
    rowByIdStale_ = false;
  }
  auto it = rowById_.find(itemId);
  return it == rowById_.end() ? -1 : it->second;
}

const ClipboardItemList& ClipboardHistoryModel::listOf(const Entry& entry) const {
  return entry.pinned ? pinned_.source() : recent_.source();
}

ClipboardImageCache::Thumbnail ClipboardHistoryModel::thumbnailAt(int row) const {
  const Entry entry = entryAt(row);
  // Headers and items without an image return an empty Thumbnail without touching the cache.
  if (entry.item == nullptr || !ClipboardImageCache::hasImage(*entry.item)) return {};
  return images_->thumbnail(listOf(entry), *entry.item);
}

Qt::ItemFlags ClipboardHistoryModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Headers are enabled but not selectable.
  return entryAt(index.row()).kind == EntryKind::item ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                      : Qt::ItemIsEnabled;
}

QVariant ClipboardHistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Entry entry = entryAt(index.row());
  const bool isItem = entry.kind == EntryKind::item;
  switch (role) {
    case KindRole:
      return int(entry.kind);
    case IsPinnedRole:
      return entry.pinned;
    case KeyRole:
      if (!isItem) return QStringLiteral("header:") + headerTitle(entry.pinned);
      return (entry.pinned ? QStringLiteral("pinned:") : QStringLiteral("recent:")) +
             QString::fromStdString(entry.item->id);
    case Qt::DisplayRole:
      if (!isItem) return headerTitle(entry.pinned);
      return previewLine(*entry.item);
    case ItemIdRole:
      return isItem ? QVariant(QString::fromStdString(entry.item->id)) : QVariant();
    case ItemTypeRole:
      return isItem ? QVariant(int(entry.item->type)) : QVariant();
    case ThumbnailRole:
      return isItem ? QVariant(thumbnailAt(index.row()).image) : QVariant();
    case ImageFailedRole:
      return isItem ? QVariant(thumbnailAt(index.row()).failed) : QVariant();
    default:
      return {};
  }
}

}  // namespace corvane
