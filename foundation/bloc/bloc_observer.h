#pragma once

#include <exception>
#include <memory>

#include "foundation/errors/stack_trace.h"
#include "foundation/export.h"

namespace foundation {

class BlocBase;

// Sees the life of every state holder; the defaults do nothing.
class TARVOLT_ENGINE_EXPORT BlocObserver {
 public:
  virtual ~BlocObserver() = default;
  virtual void onCreate(BlocBase&) {}
  virtual void onChange(BlocBase&) {}
  virtual void onError(BlocBase&, std::exception_ptr, const StackTrace&) {}
  virtual void onClose(BlocBase&) {}
};

// The process-wide observer (a do-nothing one until set).
TARVOLT_ENGINE_EXPORT BlocObserver& blocObserver();
TARVOLT_ENGINE_EXPORT void setBlocObserver(std::shared_ptr<BlocObserver> observer);

}  // namespace foundation
