#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace corvane {

// A one-shot result handed to one awaiting coroutine. Used on the UI thread
// only: background work posts complete() to it.
template <typename T>
class Completion {
 public:
  void complete(T value) {
    result_.emplace(std::move(value));
    if (waiter_) std::exchange(waiter_, {}).resume();
  }
  bool isDone() const { return result_.has_value(); }

  struct Awaiter {
    std::shared_ptr<Completion> completion;
    bool await_ready() const noexcept { return completion->isDone(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { completion->waiter_ = h; }
    T await_resume() { return std::move(*completion->result_); }
  };

 private:
  std::optional<T> result_;
  std::coroutine_handle<> waiter_;
};

}  // namespace corvane
