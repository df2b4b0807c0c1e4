/*
 * Keeps the process-wide BlocObserver behind a mutex and routes each holder's creation, errors and
 * closing to it: creation from the constructor, errors through the virtual onError, closing once
 * from markClosed.
 */
#include "foundation/bloc/bloc_base.h"

#include <mutex>

#include "foundation/errors/exception.h"

namespace foundation {

namespace {
std::mutex observerMutex;
std::shared_ptr<BlocObserver>& observerSlot() {
  // Allocated once and never freed, so the slot outlives static objects that may still report
  // during exit.
  static auto* slot = new std::shared_ptr<BlocObserver>(std::make_shared<BlocObserver>());
  return *slot;
}
}  // namespace

BlocObserver& blocObserver() {
  std::lock_guard lock(observerMutex);
  return *observerSlot();
}

void setBlocObserver(std::shared_ptr<BlocObserver> observer) {
  std::lock_guard lock(observerMutex);
  // A null observer puts back a do-nothing one, so blocObserver() can always dereference the slot.
  observerSlot() = observer ? std::move(observer) : std::make_shared<BlocObserver>();
}

BlocBase::BlocBase(std::string typeName) : typeName_(std::move(typeName)) {
  blocObserver().onCreate(*this);
}

BlocBase::~BlocBase() = default;

void BlocBase::addError(std::exception_ptr error, std::optional<StackTrace> stackTrace) {
  onError(error, stackTrace ? *stackTrace : stackTraceOf(error));
}

void BlocBase::onError(std::exception_ptr error, const StackTrace& stackTrace) {
  blocObserver().onError(*this, error, stackTrace);
}

void BlocBase::markClosed() {
  if (closed_) return;
  closed_ = true;
  blocObserver().onClose(*this);
}

}  // namespace foundation
