/*
 * Builds a live item list and its facts (which positions are pinned and which show a picture) in
 * one heap block, hands it out through a shared pointer whose deleter frees the block on a pool
 * thread, and lets factsOf find the facts again from any copy of the list through that deleter.
 * splitPinned uses those facts when present and otherwise reads each item's pinned flag.
 */
#include "corvane/features/clipboard/data/database/live_item_list.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <memory>

#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"

namespace corvane {

namespace {

struct ListWithFacts {
  ItemList items;
  ItemListFacts facts;
};

// The facts travel in the deleter, which every copy of the list shares (std::get_deleter
// finds it from the list itself, whatever it points into).
struct ReleaseOffThread {
  // The whole block, so factsOf can reach the facts from the deleter alone.
  const ListWithFacts* list;
  void operator()(const ListWithFacts* p) const {
    // With no application object there is no pool to hand the delete to, so the block is freed on
    // this thread.
    if (QCoreApplication::instance() == nullptr) {
      delete p;
      return;
    }
    QThreadPool::globalInstance()->start([p]() { delete p; });
  }
};

}  // namespace

ClipboardItemList liveItemList(std::vector<ItemList::Shared>&& items) {
  auto* list = new ListWithFacts{ItemList(std::move(items)), {}};
  // Positions are pushed as i rises, which keeps both fact vectors ascending.
  for (std::uint32_t i = 0; i < list->items.size(); ++i) {
    const ClipboardItem& item = list->items[i];
    if (item.isPinned) list->facts.pinned.push_back(i);
    if (ClipboardItemHelper::showsImage(item)) list->facts.thumbnails.push_back(i);
  }
  std::shared_ptr<const ListWithFacts> owner(list, ReleaseOffThread{list});
  // Aliasing constructor: the list points at the items but owns the whole block, facts included.
  return ClipboardItemList(owner, &owner->items);
}

const ItemListFacts* factsOf(const ClipboardItemList& list) {
  if (!list) return nullptr;
  const auto* release = std::get_deleter<ReleaseOffThread>(list);
  // A list that shares this deleter but points elsewhere gets no facts.
  return release && &release->list->items == list.get() ? &release->list->facts : nullptr;
}

std::pair<ItemSlice, ItemSlice> splitPinned(const ItemSlice& items) {
  if (const ItemListFacts* facts = factsOf(items.source())) return items.splitAt(facts->pinned);
  return items.partition([](const ClipboardItem& i) { return i.isPinned; });
}

}  // namespace corvane
