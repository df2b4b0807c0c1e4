#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/domain/entities/item_slice.h"

namespace corvane {

// The lower-cased searchable text of each item of a live list, made once per
// item version and kept across lists: a keystroke only scans. UI thread only.
class SearchIndex {
 public:
  // The lower-cased text a query is looked for in.
  static std::string lowered(const std::string& text);
  // Content, file path and the text forms of the metadata values, lower case,
  // apart by a NUL so a query never spans two of them. The source
  // application's icon is left out: its Base64 matches nearly any short query.
  static std::string searchableText(const ClipboardItem& item);

  // Takes a new list; the texts follow at the next match().
  void setItems(ClipboardItemList items);
  const ClipboardItemList& items() const { return items_; }
  // The items of the type (unknown: any) whose text contains the lower-cased needle.
  ItemSlice match(const std::string& needle, ClipboardItemType type);

 private:
  struct Entry {
    std::string contentHash;
    foundation::DateTime updatedAt;
    std::string text;
    std::uint64_t generation = 0;  // the last refresh that saw the item
  };
  void refresh();

  ClipboardItemList items_ = makeItemList();
  bool stale_ = false;
  std::uint64_t generation_ = 0;
  std::unordered_map<std::string, Entry> byId_;
  std::vector<const std::string*> texts_;  // by position in items_
};

}  // namespace corvane
