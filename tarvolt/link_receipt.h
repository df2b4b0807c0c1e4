#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace tarvolt {

// How a launch that handed over a link learns what became of it: its launcher waits and reports
// success only once the link was taken. Copies share one answer; the first take() or drop()
// counts, and a receipt whose copies all go without an answer counts as dropped. A default
// receipt answers no one. Thread-safe: the first answer wins atomically, from whichever thread.
class LinkReceipt {
 public:
  LinkReceipt() = default;
  // take: tells the launch its link was taken, unless it has stopped waiting
  // (then false). drop: tells it the link was not taken.
  LinkReceipt(std::function<bool()> take, std::function<void()> drop)
      : state_(std::make_shared<State>(std::move(take), std::move(drop))) {}

  // Just before the link goes to the application: whether it may go.
  bool take() const {
    if (!state_) return true;
    if (state_->answered.exchange(true)) return state_->taken;
    state_->taken = state_->take();
    return state_->taken;
  }
  void drop() const {
    if (state_ && !state_->answered.exchange(true)) state_->drop();
  }

 private:
  struct State {
    State(std::function<bool()> t, std::function<void()> d)
        : take(std::move(t)), drop(std::move(d)) {}
    ~State() {
      if (!answered) drop();
    }
    std::function<bool()> take;
    std::function<void()> drop;
    std::atomic<bool> answered{false};
    bool taken = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace tarvolt
