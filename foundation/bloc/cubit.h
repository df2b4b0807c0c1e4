#pragma once

#include <utility>

#include "foundation/async/thread_check.h"
#include "foundation/bloc/bloc_base.h"
#include "foundation/errors/exception.h"
#include "foundation/stream/stream_controller.h"

namespace foundation {

// A state holder: one immutable State, replaced by emit(); listeners of
// stream() get every new state (queued on the event loop). Emitting a state
// equal to the current one does nothing, except for the very first emit.
// UI thread only (emit checks it in debug builds).
template <typename State>
class Cubit : public BlocBase {
 public:
  Cubit(std::string typeName, State initial)
      : BlocBase(std::move(typeName)), state_(std::move(initial)) {}

  const State& state() const { return state_; }
  Stream<State> stream() const { return controller_.stream(); }

  // Ends the holder: no further states; listeners get done.
  virtual void close() {
    if (isClosed()) return;
    markClosed();
    controller_.close();
  }

 protected:
  void emit(State next) {
    assertOnUiThread("Cubit::emit");
    try {
      if (isClosed()) throw StateError("Cannot emit new states after calling close");
      if (emitted_ && next == state_) return;
      onChange(state_, next);
      state_ = std::move(next);
      controller_.add(state_);
      emitted_ = true;
      blocObserver().onChange(*this);
    } catch (...) {
      addError(std::current_exception());
      throw;
    }
  }

  // Called before a change takes effect.
  virtual void onChange(const State& current, const State& next) {
    (void)current;
    (void)next;
  }

  // Replaces the state without notifying anyone (restoring a snapshot).
  void restoreState(State s) { state_ = std::move(s); }

 private:
  State state_;
  bool emitted_ = false;
  StreamController<State> controller_;
};

}  // namespace foundation
