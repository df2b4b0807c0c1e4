#pragma once

#include <memory>
#include <optional>

#include "foundation/async/detach.h"
#include "foundation/bloc/cubit.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/errors/exception.h"

namespace foundation {

// A state holder that persists its state in the process-wide HydratedStorage
// under its type name. Subclasses call hydrate() at the end of their
// constructor (virtual calls do not reach them from this base's constructor).
template <typename State>
class HydratedCubit : public Cubit<State> {
 public:
  using Cubit<State>::Cubit;

  // Removes the stored snapshot.
  QCoro::Task<void> clearStorage() {
    auto storage = hydratedStorage();
    if (!storage) co_return;
    auto removing = storage->remove(this->typeName());
    co_await std::move(removing);
  }

 protected:
  // The JSON reader: throws (or returns nothing) for a snapshot it cannot use.
  virtual std::optional<State> fromJson(const Json& json) = 0;
  // The JSON writer: nothing means "write nothing".
  virtual std::optional<Json> toJson(const State& state) = 0;

  // Restores the stored snapshot (a failure goes to the error path and keeps
  // the initial state), then writes the current state back.
  void hydrate() {
    auto storage = hydratedStorage();
    if (storage) {
      try {
        if (auto stored = storage->read(this->typeName()); stored && !stored->is_null()) {
          if (!stored->is_object())
            throw StateError("Stored state of " + this->typeName() + " is not a map");
          if (auto restored = fromJson(*stored)) this->restoreState(std::move(*restored));
        }
      } catch (...) {
        this->addError(std::current_exception());
      }
    }
    try {
      save(this->state());
    } catch (...) {
      this->addError(std::current_exception());
    }
  }

  void onChange(const State& current, const State& next) override {
    Cubit<State>::onChange(current, next);
    // A state that cannot be saved still takes effect: the failure goes to
    // the error path instead of undoing the change and failing emit().
    try {
      save(next);
    } catch (...) {
      this->addError(std::current_exception());
    }
  }

 private:
  void save(const State& state) {
    auto storage = hydratedStorage();
    if (!storage) return;
    std::optional<Json> json = toJson(state);
    if (!json) return;
    detach(writeSnapshot(storage, this->typeName(), std::move(*json), this->aliveToken(), this),
           "Saving " + this->typeName());
  }

  static QCoro::Task<void> writeSnapshot(std::shared_ptr<HydratedStorage> storage, std::string key,
                                         Json json, std::weak_ptr<void> alive,
                                         HydratedCubit* self) {
    try {
      auto writing = storage->write(key, std::move(json));
      co_await std::move(writing);
    } catch (...) {
      // A failed write goes to the holder's error path while it exists.
      if (!alive.expired()) self->addError(std::current_exception());
    }
  }
};

}  // namespace foundation
