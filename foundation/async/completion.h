#pragma once

#include <coroutine>
#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "foundation/async/thread_check.h"
#include "foundation/export.h"

namespace foundation {

// Waiting for a result that other code hands over later: one coroutine
// awaits, any thread completes (or fails) once; the first of complete/fail
// counts and later ones return false. Shared between both sides through a
// shared_ptr. The two kinds differ only in where the awaiting coroutine goes
// on:
//
// - PostedCompletion: on a later turn of the UI thread's event loop (where
//   every coroutine here runs), whatever thread completes it and even when it
//   was complete before co_await. The completer's stack, locks and callbacks
//   are left before the coroutine continues. Use this one unless a reason
//   below applies.
// - InlineCompletion: inside complete()/fail(), on the completing thread,
//   before it returns; when already complete, co_await does not suspend. For
//   completers that already run on the UI thread's loop and must keep that
//   hop (a reply the messenger posts, a queued call dropped with its object).
//
// Await one by name (`co_await *done;`), as the coroutine rule of
// docs/architecture.md asks.

namespace detail {

// Resumes h on a later turn of the UI thread's loop.
TARVOLT_ENGINE_EXPORT void resumePosted(std::coroutine_handle<> h);
// Whether a UI loop exists to post to (there is none before the application
// object exists, e.g. in tools).
TARVOLT_ENGINE_EXPORT bool hasUiLoop();

template <typename T>
class CompletionState {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  CompletionState() = default;
  CompletionState(const CompletionState&) = delete;
  CompletionState& operator=(const CompletionState&) = delete;

  bool isDone() const {
    std::lock_guard lock(mutex_);
    return settled_;
  }

 protected:
  T take() {
    // Settled before the resume (under the lock, or before the post that resumes).
    if (error_) std::rethrow_exception(error_);
    if constexpr (!std::is_void_v<T>) return std::move(*value_);
  }
  // Stores the outcome; returns whether this call settled it and, through
  // waiter, the coroutine to resume.
  bool settle(std::optional<Value> value, std::exception_ptr error,
              std::coroutine_handle<>& waiter) {
    std::lock_guard lock(mutex_);
    if (settled_) return false;
    settled_ = true;
    value_ = std::move(value);
    error_ = std::move(error);
    waiter = std::exchange(waiter_, {});
    return true;
  }
  // Records h as the waiter unless settled; returns whether it was recorded.
  bool wait(std::coroutine_handle<> h) {
    std::lock_guard lock(mutex_);
    if (settled_) return false;
    waiter_ = h;
    return true;
  }

 private:
  mutable std::mutex mutex_;
  bool settled_ = false;
  std::optional<Value> value_;
  std::exception_ptr error_;
  std::coroutine_handle<> waiter_;
};

// complete()/fail() on top of a state; Derived says how the waiter goes on
// (ready: whether co_await goes on at once; suspend: as await_suspend; resume:
// from complete/fail).
template <typename T, typename Derived>
class Completer : public CompletionState<T> {
 public:
  using typename CompletionState<T>::Value;

  bool complete(Value value) { return finish(std::move(value), nullptr); }
  bool complete() requires std::is_void_v<T> { return finish(Value{}, nullptr); }
  bool fail(std::exception_ptr error) { return finish(std::nullopt, std::move(error)); }

  // Trivially destructible, so g++ 12 may copy it or destroy it twice as it
  // likes; it must not copy the completion itself (which it does with an
  // awaiter named by an lvalue).
  struct Awaiter {
    Derived* completion;
    bool await_ready() const { return completion->ready(); }
    bool await_suspend(std::coroutine_handle<> h) { return completion->suspend(h); }
    T await_resume() { return completion->take(); }
  };
  Awaiter operator co_await() & { return Awaiter{static_cast<Derived*>(this)}; }

 private:
  bool finish(std::optional<Value> value, std::exception_ptr error) {
    std::coroutine_handle<> waiter;
    if (!this->settle(std::move(value), std::move(error), waiter)) return false;
    if (waiter) Derived::resume(waiter);
    return true;
  }
};

}  // namespace detail

template <typename T>
class PostedCompletion : public detail::Completer<T, PostedCompletion<T>> {
 private:
  friend class detail::Completer<T, PostedCompletion<T>>;
  bool ready() const { return false; }
  bool suspend(std::coroutine_handle<> h) {
    assertOnUiThread("co_await PostedCompletion");
    if (this->wait(h)) return true;
    // Complete already: still resumed on a later turn. Without a loop to post
    // to, it goes on at once rather than being resumed inside await_suspend.
    if (!detail::hasUiLoop()) return false;
    detail::resumePosted(h);
    return true;
  }
  static void resume(std::coroutine_handle<> h) { detail::resumePosted(h); }
};

template <typename T>
class InlineCompletion : public detail::Completer<T, InlineCompletion<T>> {
 private:
  friend class detail::Completer<T, InlineCompletion<T>>;
  bool ready() const { return this->isDone(); }
  bool suspend(std::coroutine_handle<> h) { return this->wait(h); }
  static void resume(std::coroutine_handle<> h) { h.resume(); }
};

}  // namespace foundation
