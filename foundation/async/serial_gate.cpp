#include "foundation/async/serial_gate.h"

#include "foundation/async/event_loop.h"

namespace foundation {

bool SerialGate::Enter::await_ready() noexcept {
  if (gate.busy_) return false;
  gate.busy_ = true;
  return true;
}

void SerialGate::leave() {
  if (waiting_.empty()) {
    busy_ = false;
    return;
  }
  // Handed straight to the next in line, resumed on a later turn of the loop.
  auto next = waiting_.front();
  waiting_.pop_front();
  post([next]() { next.resume(); });
}

}  // namespace foundation
