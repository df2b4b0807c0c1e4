/*
 * Keeps at most one scheduled action: each run cancels the previous timer before scheduling the
 * new one, and destruction cancels whatever is still pending.
 */
#include "corvane/core/utils/debouncer.h"

#include <chrono>

namespace corvane {

Debouncer::Debouncer(int delayMs, std::shared_ptr<foundation::Clock> clock)
    : delayMs_(delayMs), clock_(std::move(clock)) {}

Debouncer::~Debouncer() { dispose(); }

void Debouncer::run(std::function<void()> action) {
  timer_.cancel();
  timer_ = clock_->singleShot(std::chrono::milliseconds(delayMs_), std::move(action));
}

void Debouncer::dispose() { timer_.cancel(); }

}  // namespace corvane
