#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace corvane {

// A text-keyed map that keeps its entries within a limit, dropping the least recently put or
// read one first. Each entry weighs 1 (the limit is a count) unless a weigh function says
// otherwise (say, the bytes an entry holds).
template <typename V>
class LruCache {
 public:
  using Weigh = std::function<std::size_t(const V&)>;

  explicit LruCache(std::size_t maxSize, Weigh weigh = {})
      : maxSize_(maxSize), weigh_(std::move(weigh)) {}
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;

  // Stores value as the newest entry, then drops the oldest ones while over the limit; a value
  // heavier than the whole limit replaces the key's entry but is not kept. Returns value.
  V put(const std::string& key, V value) {
    if (auto it = index_.find(key); it != index_.end()) {
      weight_ -= it->second->weight;
      entries_.erase(it->second);
      index_.erase(it);
    }
    const std::size_t weight = weigh_ ? weigh_(value) : 1;
    if (weight > maxSize_) return value;
    entries_.push_back({key, std::move(value), weight});
    index_.emplace(key, std::prev(entries_.end()));
    weight_ += weight;
    V result = entries_.back().value;
    while (weight_ > maxSize_) {
      weight_ -= entries_.front().weight;
      index_.erase(entries_.front().key);
      entries_.pop_front();
    }
    return result;
  }

  // The value for key, which becomes the newest entry; nothing when absent.
  std::optional<V> get(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    entries_.splice(entries_.end(), entries_, it->second);
    return it->second->value;
  }

  // Leaves the order as it is.
  bool containsKey(const std::string& key) const { return index_.count(key) > 0; }

  std::size_t size() const { return entries_.size(); }
  std::size_t maxSize() const { return maxSize_; }
  // What the entries weigh together (their count without a weigh function).
  std::size_t weight() const { return weight_; }

 private:
  struct Entry {
    std::string key;
    V value;
    std::size_t weight;
  };
  using Entries = std::list<Entry>;
  std::size_t maxSize_;
  Weigh weigh_;
  std::size_t weight_ = 0;
  Entries entries_;  // oldest first
  std::unordered_map<std::string, typename Entries::iterator> index_;
};

}  // namespace corvane
