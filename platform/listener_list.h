#pragma once

#include <algorithm>
#include <vector>

namespace platform {

// Listeners, each at most once, told in the order they came. One may add or
// remove listeners while being told: those removed meanwhile are not told.
template <typename Listener>
class ListenerList {
 public:
  void add(Listener* listener) {
    if (!contains(listener)) listeners_.push_back(listener);
  }

  void remove(Listener* listener) { std::erase(listeners_, listener); }

  template <typename Call>
  void tell(const Call& call) const {
    const std::vector<Listener*> targets = listeners_;
    for (Listener* l : targets)
      if (contains(l)) call(l);
  }

 private:
  bool contains(Listener* listener) const {
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
  }

  std::vector<Listener*> listeners_;
};

}  // namespace platform
