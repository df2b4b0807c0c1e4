#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/export.h"

namespace foundation {

// A readable C++ name from a mangled one (the mangled text when it cannot be read).
TARVOLT_ENGINE_EXPORT std::string demangle(const char* mangled);

// One call site of a stack trace; file and line are filled when known.
struct TARVOLT_ENGINE_EXPORT StackFrame {
  std::string function;
  std::string file;
  int line = 0;
  std::uintptr_t address = 0;

  bool operator==(const StackFrame&) const = default;
};

// A captured call stack, innermost call first.
class TARVOLT_ENGINE_EXPORT StackTrace {
 public:
  StackTrace() = default;
  explicit StackTrace(std::vector<StackFrame> frames) : frames_(std::move(frames)) {}

  // The stack of the calling thread; `skip` drops that many innermost frames
  // besides this function's own.
  static StackTrace current(int skip = 0);

  const std::vector<StackFrame>& frames() const { return frames_; }
  bool empty() const { return frames_.empty(); }

  // One line per frame: "#<n> <function> (<address>)".
  std::string toString() const;

  bool operator==(const StackTrace&) const = default;

 private:
  std::vector<StackFrame> frames_;
};

}  // namespace foundation
