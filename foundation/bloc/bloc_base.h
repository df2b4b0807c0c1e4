#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "foundation/bloc/bloc_observer.h"
#include "foundation/errors/stack_trace.h"
#include "foundation/export.h"

namespace foundation {

// The untyped part of every state holder: its stable type name, its error
// path and whether it is closed.
class TARVOLT_ENGINE_EXPORT BlocBase {
 public:
  explicit BlocBase(std::string typeName);
  virtual ~BlocBase();
  BlocBase(const BlocBase&) = delete;
  BlocBase& operator=(const BlocBase&) = delete;

  // The holder's class name as a literal (never a mangled type name); it is
  // also the key under which a persisting holder stores its state.
  const std::string& typeName() const { return typeName_; }
  bool isClosed() const { return closed_; }

  // Reports an error through onError (and so to the observer).
  void addError(std::exception_ptr error, std::optional<StackTrace> stackTrace = std::nullopt);

  // A token that expires with the holder, for work that outlives a call.
  std::weak_ptr<void> aliveToken() const { return alive_; }

 protected:
  virtual void onError(std::exception_ptr error, const StackTrace& stackTrace);
  void markClosed();

 private:
  std::string typeName_;
  bool closed_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace foundation
