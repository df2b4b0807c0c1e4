#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace corvane {

// A text-keyed map that keeps at most maxSize entries, dropping the least
// recently put or read one first.
template <typename V>
class LruCache {
 public:
  explicit LruCache(std::size_t maxSize) : maxSize_(maxSize) {}
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;

  // Stores value as the newest entry, then drops the oldest one when over the
  // limit. Returns value.
  V put(const std::string& key, V value) {
    if (auto it = index_.find(key); it != index_.end()) {
      entries_.erase(it->second);
      index_.erase(it);
    }
    entries_.emplace_back(key, std::move(value));
    index_.emplace(key, std::prev(entries_.end()));
    V result = entries_.back().second;
    if (entries_.size() > maxSize_) {
      index_.erase(entries_.front().first);
      entries_.pop_front();
    }
    return result;
  }

  // The value for key, which becomes the newest entry; nothing when absent.
  std::optional<V> get(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    entries_.splice(entries_.end(), entries_, it->second);
    return it->second->second;
  }

  // Leaves the order as it is.
  bool containsKey(const std::string& key) const { return index_.count(key) > 0; }

  std::size_t size() const { return entries_.size(); }
  std::size_t maxSize() const { return maxSize_; }

 private:
  using Entries = std::list<std::pair<std::string, V>>;
  std::size_t maxSize_;
  Entries entries_;  // oldest first
  std::unordered_map<std::string, typename Entries::iterator> index_;
};

}  // namespace corvane
