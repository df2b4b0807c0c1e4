#pragma once

#include <coroutine>
#include <deque>

#include "foundation/export.h"

namespace foundation {

// Lets one coroutine at a time through, in arrival order (UI thread only):
//   auto entering = gate.enter(); co_await entering; SerialGate::Leave leave(gate);
class TARVOLT_ENGINE_EXPORT SerialGate {
 public:
  struct TARVOLT_ENGINE_EXPORT Enter {
    SerialGate& gate;
    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> h) { gate.waiting_.push_back(h); }
    void await_resume() const noexcept {}
  };
  // Leaves the gate when it goes out of scope, also on an error.
  class Leave {
   public:
    explicit Leave(SerialGate& gate) : gate_(gate) {}
    ~Leave() { gate_.leave(); }
    Leave(const Leave&) = delete;
    Leave& operator=(const Leave&) = delete;

   private:
    SerialGate& gate_;
  };

  Enter enter() { return Enter{*this}; }
  bool busy() const { return busy_; }

 private:
  void leave();

  bool busy_ = false;
  std::deque<std::coroutine_handle<>> waiting_;
};

}  // namespace foundation
