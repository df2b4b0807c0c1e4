#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"

#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"

namespace corvane {

namespace {

bool sameRow(const ClipboardHistoryModel::Entry& a, const ClipboardHistoryModel::Entry& b) {
  if (a.kind != b.kind || a.pinned != b.pinned) return false;
  return a.kind == ClipboardHistoryModel::EntryKind::header || a.item->id == b.item->id;
}

}  // namespace

ClipboardHistoryModel::ClipboardHistoryModel(int thumbnailSide, QObject* parent)
    : QAbstractListModel(parent), images_(std::make_unique<ClipboardImageCache>(thumbnailSide)) {
  connect(images_.get(), &ClipboardImageCache::thumbnailReady, this, [this](const QString& id) {
    const int row = rowOf(id.toStdString());
    if (row < 0) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {ThumbnailRole, ImageFailedRole});
  });
}

QString ClipboardHistoryModel::headerTitle(bool pinned) {
  return pinned ? QStringLiteral("Pinned") : QStringLiteral("Recent");
}

std::vector<ClipboardHistoryModel::Entry> ClipboardHistoryModel::buildEntries() const {
  std::vector<Entry> out;
  out.reserve(pinned_.size() + recent_.size() + 2);
  for (const auto* slice : {&pinned_, &recent_}) {
    if (slice->empty()) continue;
    const bool pinned = slice == &pinned_;
    out.push_back(Entry{EntryKind::header, pinned, nullptr});
    for (const ClipboardItem& item : *slice) out.push_back(Entry{EntryKind::item, pinned, &item});
  }
  return out;
}

void ClipboardHistoryModel::setItems(ClipboardItemList pinned, ClipboardItemList recent) {
  setItems(ItemSlice(std::move(pinned)), ItemSlice(std::move(recent)));
}

void ClipboardHistoryModel::setItems(const ItemSlice& pinned, const ItemSlice& recent) {
  // The old lists stay alive until the rows stop pointing into them.
  const ItemSlice oldPinned = std::exchange(pinned_, pinned);
  const ItemSlice oldRecent = std::exchange(recent_, recent);
  std::vector<Entry> next = buildEntries();
  // Its keys are the ids of the old lists.
  rowById_.clear();
  rowByIdStale_ = true;

  bool same = next.size() == entries_.size();
  for (std::size_t i = 0; same && i < next.size(); ++i) same = sameRow(next[i], entries_[i]);
  if (!same) {
    beginResetModel();
    entries_ = std::move(next);
    endResetModel();
    return;
  }
  std::vector<bool> changed(next.size(), false);
  for (std::size_t i = 0; i < next.size(); ++i)
    changed[i] = next[i].item != nullptr && !(*next[i].item == *entries_[i].item);
  entries_ = std::move(next);
  // One announcement per run of changed rows.
  for (std::size_t i = 0; i < changed.size();) {
    if (!changed[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end + 1 < changed.size() && changed[end + 1]) ++end;
    Q_EMIT dataChanged(index(int(i)), index(int(end)));
    i = end + 1;
  }
}

int ClipboardHistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(entries_.size());
}

int ClipboardHistoryModel::rowOf(const std::string& itemId) const {
  if (rowByIdStale_) {
    rowById_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].item != nullptr) rowById_.emplace(entries_[i].item->id, int(i));
    rowByIdStale_ = false;
  }
  auto it = rowById_.find(itemId);
  return it == rowById_.end() ? -1 : it->second;
}

const ClipboardItemList& ClipboardHistoryModel::listOf(const Entry& entry) const {
  return entry.pinned ? pinned_.source() : recent_.source();
}

ClipboardImageCache::Thumbnail ClipboardHistoryModel::thumbnailAt(int row) const {
  const Entry& entry = entryAt(row);
  if (entry.item == nullptr || !ClipboardImageCache::hasImage(*entry.item)) return {};
  return images_->thumbnail(listOf(entry), *entry.item);
}

Qt::ItemFlags ClipboardHistoryModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return entryAt(index.row()).kind == EntryKind::item ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                      : Qt::ItemIsEnabled;
}

QVariant ClipboardHistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Entry& entry = entryAt(index.row());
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
