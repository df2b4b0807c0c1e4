#include "corvane/features/clipboard/presentation/cubit/search_index.h"

#include <QString>
#include <cstring>
#include <string_view>

namespace corvane {

namespace {

using foundation::Json;

// A value as text, maps as "{key: value, ...}" and lists as "[a, b]".
void appendText(std::string& out, const Json& value, bool dropIcon) {
  switch (value.type()) {
    case Json::value_t::string:
      out += value.get_ref<const std::string&>();
      break;
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, v] : value.items()) {
        if (dropIcon && key == "icon") continue;
        if (!first) out += ", ";
        first = false;
        out += key;
        out += ": ";
        appendText(out, v, false);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& v : value) {
        if (!first) out += ", ";
        first = false;
        appendText(out, v, false);
      }
      out += ']';
      break;
    }
    default:
      out += value.dump();
  }
}

}  // namespace

std::string SearchIndex::lowered(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size())).toLower().toStdString();
}

std::string SearchIndex::searchableText(const ClipboardItem& item) {
  std::string raw = item.content;
  raw += '\0';
  if (item.filePath) raw += *item.filePath;
  if (item.metadata.is_object()) {
    for (const auto& [key, value] : item.metadata.items()) {
      raw += '\0';
      appendText(raw, value, key == "source_app");
    }
  }
  return lowered(raw);
}

void SearchIndex::setItems(ClipboardItemList items) {
  items_ = items ? std::move(items) : makeItemList();
  stale_ = true;
}

void SearchIndex::refresh() {
  if (!stale_) return;
  stale_ = false;
  ++generation_;
  texts_.clear();
  texts_.reserve(items_->size());
  // Entries are updated in place (no node is made for an item already
  // known), then the ones of items that left the list are dropped.
  for (const auto& item : *items_) {
    auto [slot, added] = byId_.try_emplace(item.id);
    Entry& entry = slot->second;
    if (added || entry.contentHash != item.contentHash || entry.updatedAt != item.updatedAt) {
      entry.contentHash = item.contentHash;
      entry.updatedAt = item.updatedAt;
      entry.text = searchableText(item);
    }
    entry.generation = generation_;
    texts_.push_back(&entry.text);
  }
  std::erase_if(byId_, [this](const auto& e) { return e.second.generation != generation_; });
}

ItemSlice SearchIndex::match(const std::string& needle, ClipboardItemType type) {
  refresh();
  std::vector<std::uint32_t> chosen;
  const bool anyType = type == ClipboardItemType::unknown;
  for (std::size_t i = 0; i < items_->size(); ++i) {
    if (!anyType && (*items_)[i].type != type) continue;
    const std::string& text = *texts_[i];
    // memmem's two-way search: a needle whose first letter is common in the
    // texts costs no more than a rare one.
    if (needle.empty() || memmem(text.data(), text.size(), needle.data(), needle.size()))
      chosen.push_back(static_cast<std::uint32_t>(i));
  }
  return ItemSlice(items_, std::move(chosen));
}

}  // namespace corvane
