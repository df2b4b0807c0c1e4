/*
 * Lets a coroutine await the first event of a stream. Stream<T>::first co_awaits a FirstAwaiter,
 * whose await_suspend listens to the stream and keeps the coroutine handle in a shared block. The
 * first data, error or done event records its outcome, marks the block finished and posts the
 * resumption. The posted step cancels the subscription and resumes; await_resume then rethrows the
 * recorded error or moves out the value.
 */
#pragma once

#include <coroutine>

#include "foundation/errors/exception.h"
#include "foundation/stream/stream.h"

namespace foundation {

namespace detail {
template <typename T>
struct FirstAwaiter {
  Stream<T> stream;
  struct Shared {
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> handle;
    Subscription subscription;
    bool finished = false;
  };
  // Held by shared_ptr because the three listener callbacks and the posted resume all use it after
  // await_suspend has returned.
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    shared->handle = h;
    auto s = shared;
    auto finish = [s]() {
      if (s->finished) return;
      s->finished = true;
      // Resume after the delivering call returns, so the subscription can go.
      post([s]() {
        s->subscription.cancel();
        s->handle.resume();
      });
    };
    shared->subscription = stream.listen(
        [s, finish](const T& v) {
          if (s->finished) return;
          s->value = v;
          finish();
        },
        [s, finish](std::exception_ptr e) {
          if (s->finished) return;
          s->error = e;
          finish();
        },
        [s, finish]() {
          if (s->finished) return;
          s->error = std::make_exception_ptr(StateError("No element"));
          finish();
        });
  }
  T await_resume() {
    if (shared->error) std::rethrow_exception(shared->error);
    return std::move(*shared->value);
  }
};
}  // namespace detail

template <typename T>
QCoro::Task<T> Stream<T>::first() const {
  // Named: the coroutine rule of docs/architecture.md.
  detail::FirstAwaiter<T> awaiter{*this};
  T value = co_await awaiter;
  co_return value;
}

}  // namespace foundation
