#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

namespace corvane {

// Items of a shared live list, all of them or those at chosen positions, in
// list order (positions ascending): states hand out views of the one list
// instead of copies.
class ItemSlice {
 public:
  ItemSlice() : source_(emptyList()) {}
  // All items of the list.
  ItemSlice(ClipboardItemList source) : source_(source ? std::move(source) : emptyList()) {}
  ItemSlice(ClipboardItemList source, std::vector<std::uint32_t> positions)
      : source_(source ? std::move(source) : emptyList()), positions_(std::move(positions)) {}
  // A list of its own (tests, restored snapshots).
  static ItemSlice of(std::vector<ClipboardItem> items) {
    return ItemSlice(makeItemList(std::move(items)));
  }

  std::size_t size() const { return positions_ ? positions_->size() : source_->size(); }
  bool empty() const { return size() == 0; }
  const ClipboardItem& operator[](std::size_t i) const {
    return positions_ ? (*source_)[(*positions_)[i]] : (*source_)[i];
  }
  // The item as held by the source list.
  const ItemList::Shared& shared(std::size_t i) const {
    return source_->shared(positions_ ? (*positions_)[i] : i);
  }
  const ClipboardItemList& source() const { return source_; }
  // The chosen items of this slice.
  template <typename Pred>
  ItemSlice where(Pred pred) const {
    std::vector<std::uint32_t> chosen;
    for (std::size_t i = 0; i < size(); ++i)
      if (pred((*this)[i]))
        chosen.push_back(positions_ ? (*positions_)[i] : static_cast<std::uint32_t>(i));
    return ItemSlice(source_, std::move(chosen));
  }
  // The chosen items and the others, in one pass over the items.
  template <typename Pred>
  std::pair<ItemSlice, ItemSlice> partition(Pred pred) const {
    std::vector<std::uint32_t> chosen, rest;
    rest.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
      (pred((*this)[i]) ? chosen : rest)
          .push_back(positions_ ? (*positions_)[i] : static_cast<std::uint32_t>(i));
    return {ItemSlice(source_, std::move(chosen)), ItemSlice(source_, std::move(rest))};
  }
  // The items at these positions of the source list (ascending) and the others, in list order,
  // without reading an item.
  std::pair<ItemSlice, ItemSlice> splitAt(const std::vector<std::uint32_t>& chosen) const {
    std::vector<std::uint32_t> in, out;
    if (!positions_ && chosen.empty()) return {ItemSlice(source_, {}), *this};
    out.reserve(size());
    auto next = chosen.begin();
    for (std::size_t i = 0; i < size(); ++i) {
      const auto at = positions_ ? (*positions_)[i] : static_cast<std::uint32_t>(i);
      while (next != chosen.end() && *next < at) ++next;
      (next != chosen.end() && *next == at ? in : out).push_back(at);
    }
    return {ItemSlice(source_, std::move(in)), ItemSlice(source_, std::move(out))};
  }
  // This slice's index of the item at that position of the source list, when it holds it.
  std::optional<std::size_t> indexOf(std::uint32_t position) const {
    if (!positions_) return position < size() ? std::optional<std::size_t>(position) : std::nullopt;
    const auto it = std::lower_bound(positions_->begin(), positions_->end(), position);
    if (it == positions_->end() || *it != position) return std::nullopt;
    return std::size_t(it - positions_->begin());
  }
  std::vector<ClipboardItem> toVector() const {
    std::vector<ClipboardItem> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
    return out;
  }

  class Iterator {
   public:
    Iterator(const ItemSlice* s, std::size_t i) : s_(s), i_(i) {}
    const ClipboardItem& operator*() const { return (*s_)[i_]; }
    const ClipboardItem* operator->() const { return &(*s_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    const ItemSlice* s_;
    std::size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  // By the items, not by the list they come from; the same view of the same
  // list is equal at once.
  bool operator==(const ItemSlice& other) const {
    if (source_ == other.source_ && positions_ == other.positions_) return true;
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
      if (!((*this)[i] == other[i])) return false;
    return true;
  }
  std::string toString() const { return "[" + std::to_string(size()) + " items]"; }

 private:
  static const ClipboardItemList& emptyList() {
    static const ClipboardItemList empty = makeItemList();
    return empty;
  }
  ClipboardItemList source_;
  std::optional<std::vector<std::uint32_t>> positions_;
};

}  // namespace corvane
