#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <qcoro/qcorotask.h>

#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/stream/subscription.h"

namespace foundation {

template <typename T>
struct Observer {
  std::function<void(const T&)> onData;
  std::function<void(std::exception_ptr)> onError;
  std::function<void()> onDone;
  // Set by listenTaking: a source that knows no listener comes after this one may move the value
  // here instead of calling onData (which then gets a copy).
  std::function<void(T&&)> onTake;
};

template <typename T>
class Stream;

namespace detail {
template <typename F, typename T>
using MapResult = std::decay_t<std::invoke_result_t<F, const T&>>;

template <typename X>
struct TaskValue;
template <typename X>
struct TaskValue<QCoro::Task<X>> {
  using type = X;
};

// An error with no error callback counts as uncaught.
inline void deliverError(const std::function<void(std::exception_ptr)>& onError,
                         std::exception_ptr e) {
  if (onError) {
    onError(e);
  } else {
    reportUncaughtError(e, "Stream listener");
  }
}
}  // namespace detail

// A broadcast stream of values. Listening returns a Subscription; events reach
// listeners in the order they were added. Operators build derived streams
// that listen to their source for as long as they have a listener.
template <typename T>
class Stream {
 public:
  using SubscribeFn = std::function<Subscription(Observer<T>)>;

  // An empty stream never emits.
  Stream() = default;
  explicit Stream(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  // Gives each listener the error, posted rather than inline, and nothing
  // else; a listener cancelled before it runs gets nothing.
  static Stream error(std::exception_ptr e) {
    return Stream([e](Observer<T> out) {
      auto active = std::make_shared<bool>(true);
      post([out, active, e]() {
        if (*active) detail::deliverError(out.onError, e);
      });
      return Subscription([active]() { *active = false; });
    });
  }

  Subscription listen(std::function<void(const T&)> onData,
                      std::function<void(std::exception_ptr)> onError = {},
                      std::function<void()> onDone = {}) const {
    if (!subscribe_) return Subscription();
    return subscribe_(Observer<T>{std::move(onData), std::move(onError), std::move(onDone), {}});
  }
  // As listen, the value handed over: moved when no listener comes after this one and the
  // source can tell (a StreamController, a stream passing takings on), else a copy.
  Subscription listenTaking(std::function<void(T&&)> onTake,
                            std::function<void(std::exception_ptr)> onError = {},
                            std::function<void()> onDone = {}) const {
    auto onData = [onTake](const T& value) { onTake(T(value)); };
    return listen(
        Observer<T>{std::move(onData), std::move(onError), std::move(onDone), std::move(onTake)});
  }
  Subscription listen(Observer<T> observer) const {
    if (!subscribe_) return Subscription();
    return subscribe_(std::move(observer));
  }

  template <typename F>
  Stream<detail::MapResult<F, T>> map(F f) const {
    using R = detail::MapResult<F, T>;
    auto source = *this;
    return Stream<R>([source, f](Observer<R> out) {
      auto onError = out.onError;
      return source.listen(
          [f, out](const T& v) {
            std::optional<R> mapped;
            try {
              mapped.emplace(f(v));
            } catch (...) {
              detail::deliverError(out.onError, std::current_exception());
              return;
            }
            if (out.onData) out.onData(*mapped);
          },
          onError, out.onDone);
    });
  }

  Stream<T> where(std::function<bool(const T&)> pred) const {
    auto source = *this;
    return Stream<T>([source, pred](Observer<T> out) {
      return source.listen(
          [pred, out](const T& v) {
            bool keep = false;
            try {
              keep = pred(v);
            } catch (...) {
              detail::deliverError(out.onError, std::current_exception());
              return;
            }
            if (keep && out.onData) out.onData(v);
          },
          out.onError, out.onDone);
    });
  }

  // Skips a value equal to the one delivered just before it (per listener).
  Stream<T> distinct(std::function<bool(const T&, const T&)> equals = {}) const {
    auto source = *this;
    if (!equals) equals = [](const T& a, const T& b) { return a == b; };
    return Stream<T>([source, equals](Observer<T> out) {
      auto last = std::make_shared<std::optional<T>>();
      return source.listen(
          [equals, out, last](const T& v) {
            if (last->has_value() && equals(**last, v)) return;
            // A new copy, not an assignment: that would keep the capacity of
            // a large earlier value (a 20 MB text) for as long as we listen.
            last->emplace(v);
            if (out.onData) out.onData(v);
          },
          out.onError, out.onDone);
    });
  }

  // Maps each value through an asynchronous step, one at a time and in order:
  // the next value waits until the previous step has finished.
  template <typename F>
  auto asyncMap(F f) const
      -> Stream<typename detail::TaskValue<std::invoke_result_t<F, const T&>>::type> {
    using R = typename detail::TaskValue<std::invoke_result_t<F, const T&>>::type;
    auto source = *this;
    return Stream<R>([source, f](Observer<R> out) {
      auto state = std::make_shared<AsyncMapState<R>>();
      state->f = f;
      state->out = out;
      Subscription inner = source.listen(
          [state](const T& v) {
            state->queue.push_back(v);
            AsyncMapState<R>::pump(state);
          },
          [state](std::exception_ptr e) {
            if (!state->cancelled) detail::deliverError(state->out.onError, e);
          },
          [state]() {
            state->sourceDone = true;
            AsyncMapState<R>::pump(state);
          });
      auto holder = std::make_shared<Subscription>(std::move(inner));
      return Subscription([state, holder]() {
        state->cancelled = true;
        holder->cancel();
      });
    });
  }

  // The first value; throws StateError when the stream ends without one.
  QCoro::Task<T> first() const;

 private:
  template <typename R>
  struct AsyncMapState {
    std::function<QCoro::Task<R>(const T&)> f;
    Observer<R> out;
    std::deque<T> queue;
    bool running = false;
    bool cancelled = false;
    bool sourceDone = false;
    bool doneSent = false;

    static void pump(std::shared_ptr<AsyncMapState> s) {
      if (s->running || s->cancelled) return;
      if (s->queue.empty()) {
        if (s->sourceDone && !s->doneSent) {
          s->doneSent = true;
          if (s->out.onDone) s->out.onDone();
        }
        return;
      }
      s->running = true;
      T v = std::move(s->queue.front());
      s->queue.pop_front();
      detach(run(s, std::move(v)), "asyncMap step");
    }

    static QCoro::Task<void> run(std::shared_ptr<AsyncMapState> s, T v) {
      std::optional<R> result;
      std::exception_ptr error;
      try {
        auto mapping = s->f(v);
        result.emplace(co_await std::move(mapping));
      } catch (...) {
        error = std::current_exception();
      }
      s->running = false;
      if (!s->cancelled) {
        if (error) {
          detail::deliverError(s->out.onError, error);
        } else if (s->out.onData) {
          s->out.onData(*result);
        }
      }
      pump(s);
    }
  };

  SubscribeFn subscribe_;
};

}  // namespace foundation

#include "foundation/stream/stream_first.h"
