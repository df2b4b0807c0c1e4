#pragma once

#include <optional>
#include <string>

#include "foundation/errors/stack_trace.h"

namespace corvane {

// A failure as a state keeps it: what went wrong and, when known, where.
class ErrorDetails {
 public:
  explicit ErrorDetails(std::string message) : message_(std::move(message)) {}
  ErrorDetails(std::string message, std::optional<foundation::StackTrace> stackTrace)
      : message_(std::move(message)), stackTrace_(std::move(stackTrace)) {}

  const std::string& message() const { return message_; }
  const std::optional<foundation::StackTrace>& stackTrace() const { return stackTrace_; }

  bool operator==(const ErrorDetails&) const = default;

 private:
  std::string message_;
  std::optional<foundation::StackTrace> stackTrace_;
};

}  // namespace corvane
