#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/async/event_loop.h"
#include "foundation/stream/stream.h"

namespace foundation {

namespace detail {

// Listener list shared by a controller and the streams it hands out.
template <typename T>
struct ControllerCore : std::enable_shared_from_this<ControllerCore<T>> {
  struct Slot {
    Observer<T> observer;
    bool active = true;
  };

  bool sync = false;
  bool closed = false;
  std::optional<T> latest;  // replay only
  bool replay = false;
  std::function<void()> onListen;
  std::function<void()> onCancel;
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Slot>> listeners;

  std::vector<std::shared_ptr<Slot>> snapshot() {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<Slot>> out;
    for (auto& s : listeners)
      if (s->active) out.push_back(s);
    return out;
  }

  void dispatch(std::function<void()> fn) {
    if (sync) {
      fn();
    } else {
      post(std::move(fn));
    }
  }

  void add(T value) {
    {
      std::lock_guard lock(mutex);
      if (closed) return;
      if (replay) latest = value;
    }
    auto targets = snapshot();
    if (targets.empty()) return;
    dispatch([targets, value = std::move(value)]() mutable {
      for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto& s = targets[i];
        if (!s->active) continue;
        // The last listener may take the value: a capture of megabytes is not copied for it.
        const bool last = std::none_of(targets.begin() + std::ptrdiff_t(i) + 1, targets.end(),
                                       [](const auto& t) { return t->active; });
        if (last && s->observer.onTake)
          s->observer.onTake(std::move(value));
        else if (s->observer.onData)
          s->observer.onData(value);
      }
    });
  }

  void addError(std::exception_ptr e) {
    auto targets = snapshot();
    if (targets.empty()) return;
    dispatch([targets, e]() {
      for (auto& s : targets)
        if (s->active) deliverError(s->observer.onError, e);
    });
  }

  void close() {
    std::vector<std::shared_ptr<Slot>> targets;
    {
      std::lock_guard lock(mutex);
      if (closed) return;
      closed = true;
      for (auto& s : listeners)
        if (s->active) targets.push_back(s);
      listeners.clear();
    }
    if (targets.empty()) return;
    dispatch([targets]() {
      for (auto& s : targets) {
        if (!s->active) continue;
        s->active = false;
        if (s->observer.onDone) s->observer.onDone();
      }
    });
  }

  Subscription subscribe(Observer<T> observer) {
    auto slot = std::make_shared<Slot>();
    slot->observer = std::move(observer);
    bool first = false;
    std::optional<T> replayValue;
    bool wasClosed = false;
    {
      std::lock_guard lock(mutex);
      wasClosed = closed;
      if (!closed) {
        first = listeners.empty();
        listeners.push_back(slot);
        if (replay) replayValue = latest;
      }
    }
    if (wasClosed) {
      // Listening to a closed stream ends at once.
      post([slot]() {
        if (slot->active && slot->observer.onDone) slot->observer.onDone();
        slot->active = false;
      });
      return Subscription([slot]() { slot->active = false; });
    }
    if (replayValue) {
      // Replay is always queued: the listener gets the latest value before any later one.
      post([slot, v = *replayValue]() {
        if (slot->active && slot->observer.onData) slot->observer.onData(v);
      });
    }
    if (first && onListen) onListen();
    std::weak_ptr<ControllerCore> weak = this->shared_from_this();
    return Subscription([weak, slot]() {
      slot->active = false;
      auto core = weak.lock();
      if (!core) return;
      bool last = false;
      {
        std::lock_guard lock(core->mutex);
        auto& v = core->listeners;
        auto before = v.size();
        v.erase(std::remove(v.begin(), v.end(), slot), v.end());
        last = before > 0 && v.empty() && !core->closed;
      }
      if (last && core->onCancel) core->onCancel();
    });
  }
};

}  // namespace detail

// The source of a broadcast stream. Events are delivered on the UI thread's event loop (queued,
// in order; sync controllers call at once); a listener gets only events added after it started
// listening. add, addError and close may come from any thread (the listeners are under a lock).
template <typename T>
class StreamController {
 public:
  explicit StreamController(bool sync = false)
      : core_(std::make_shared<detail::ControllerCore<T>>()) {
    core_->sync = sync;
  }
  StreamController(const StreamController&) = delete;
  StreamController& operator=(const StreamController&) = delete;

  void add(const T& value) { core_->add(value); }
  // Moved to the listeners: a large value is not copied on the way.
  void add(T&& value) { core_->add(std::move(value)); }
  void addError(std::exception_ptr e) { core_->addError(e); }
  void close() { core_->close(); }
  bool isClosed() const {
    std::lock_guard lock(core_->mutex);
    return core_->closed;
  }
  bool hasListener() const {
    std::lock_guard lock(core_->mutex);
    return !core_->listeners.empty();
  }
  // Called when the first listener arrives and when the last one leaves.
  void setOnListen(std::function<void()> fn) { core_->onListen = std::move(fn); }
  void setOnCancel(std::function<void()> fn) { core_->onCancel = std::move(fn); }

  Stream<T> stream() const {
    std::weak_ptr<detail::ControllerCore<T>> weak = core_;
    return Stream<T>([weak](Observer<T> observer) {
      if (auto core = weak.lock()) return core->subscribe(std::move(observer));
      return Subscription();
    });
  }

 protected:
  std::shared_ptr<detail::ControllerCore<T>> core_;
};

// A broadcast controller that remembers its latest value and gives it to
// every new listener before any later value.
template <typename T>
class ReplayStreamController : public StreamController<T> {
 public:
  ReplayStreamController() { this->core_->replay = true; }
  explicit ReplayStreamController(T seed) : ReplayStreamController() { this->core_->latest = seed; }

  std::optional<T> value() const {
    std::lock_guard lock(this->core_->mutex);
    return this->core_->latest;
  }
  bool hasValue() const { return value().has_value(); }
};

}  // namespace foundation
