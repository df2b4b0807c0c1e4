#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/async/event_loop.h"
#include "foundation/stream/stream.h"
#include "platform/sqlite/connection.h"
#include "platform/sqlite/worker.h"

namespace platform::sqlite {

// The UI-thread side of a watch query: one registration on the worker while
// anyone listens, shared by all listeners. A listener that comes while a
// result is held gets it first (queued); the held result is dropped when the
// last listener leaves, so a later listener waits for a fresh run. Its query
// runs on the worker; results are posted to the UI thread.
template <typename T>
class LiveQuery : public std::enable_shared_from_this<LiveQuery<T>> {
 public:
  LiveQuery(std::weak_ptr<detail::Worker> worker, Tables tables,
            std::function<T(Connection&)> query)
      : worker_(std::move(worker)), tables_(std::move(tables)), query_(std::move(query)) {}

  ~LiveQuery() { stop(); }

  foundation::Stream<T> stream() {
    auto self = this->shared_from_this();
    return foundation::Stream<T>(
        [self](foundation::Observer<T> observer) { return self->subscribe(std::move(observer)); });
  }

 private:
  struct Slot {
    foundation::Observer<T> observer;
    bool active = true;
  };

  foundation::Subscription subscribe(foundation::Observer<T> observer) {
    auto slot = std::make_shared<Slot>();
    slot->observer = std::move(observer);
    slots_.push_back(slot);
    if (watchId_ == 0) {
      start();
    } else if (latest_) {
      auto held = latest_;
      foundation::post([slot, held]() {
        if (slot->active && slot->observer.onData) slot->observer.onData(*held);
      });
    }
    // The subscription keeps the query alive: the stream may be a temporary.
    auto self = this->shared_from_this();
    return foundation::Subscription([self, slot]() {
      slot->active = false;
      self->remove(slot);
    });
  }

  void remove(const std::shared_ptr<Slot>& slot) {
    std::erase(slots_, slot);
    if (slots_.empty()) stop();
  }

  void start() {
    auto worker = worker_.lock();
    if (!worker) return;
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<LiveQuery> weak = this->shared_from_this();
    auto query = query_;
    auto fail = [weak, generation](std::exception_ptr e) {
      foundation::post([weak, generation, e]() {
        if (auto self = weak.lock()) self->deliverError(generation, e);
      });
    };
    auto run = [weak, generation, query, fail](Connection& c) {
      std::shared_ptr<const T> result;
      try {
        result = std::make_shared<const T>(query(c));
      } catch (const YieldToJobs&) {
        throw;  // the worker runs it again after the waiting jobs
      } catch (...) {
        fail(std::current_exception());
        return;
      }
      foundation::post([weak, generation, result]() {
        if (auto self = weak.lock()) self->deliver(generation, result);
      });
    };
    watchId_ = worker->addWatch(tables_, std::move(run), fail);
  }

  void stop() {
    if (watchId_ == 0) return;
    if (auto worker = worker_.lock()) worker->removeWatch(watchId_);
    watchId_ = 0;
    latest_.reset();
    ++generation_;
  }

  std::vector<std::shared_ptr<Slot>> activeSlots() const {
    std::vector<std::shared_ptr<Slot>> out;
    for (const auto& s : slots_)
      if (s->active) out.push_back(s);
    return out;
  }

  void deliver(std::uint64_t generation, std::shared_ptr<const T> result) {
    if (generation != generation_) return;
    latest_ = result;
    for (const auto& s : activeSlots())
      if (s->active && s->observer.onData) s->observer.onData(*result);
  }

  void deliverError(std::uint64_t generation, std::exception_ptr e) {
    if (generation != generation_) return;
    for (const auto& s : activeSlots())
      if (s->active) foundation::detail::deliverError(s->observer.onError, e);
  }

  std::weak_ptr<detail::Worker> worker_;
  Tables tables_;
  std::function<T(Connection&)> query_;
  std::vector<std::shared_ptr<Slot>> slots_;
  std::shared_ptr<const T> latest_;
  std::uint64_t watchId_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace platform::sqlite
