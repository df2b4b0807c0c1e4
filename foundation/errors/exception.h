#pragma once

#include <exception>
#include <string>

#include "foundation/errors/stack_trace.h"

namespace foundation {

// Base of every exception the system raises: keeps its text and the stack
// where it was made, so reports carry where an error came from.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message);

  // The full text form (subclasses may decorate the message).
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& message() const { return message_; }
  const StackTrace& stackTrace() const { return stackTrace_; }

 protected:
  // For subclasses whose text form differs from the bare message.
  Exception(std::string message, std::string text);

 private:
  std::string message_;
  std::string text_;
  StackTrace stackTrace_;
};

// Raised for a use that breaks an object's rules (for example, emitting on a
// closed state holder).
class StateError : public Exception {
 public:
  explicit StateError(std::string message) : Exception(message, "Bad state: " + message) {}
};

// The text of any caught error: what() for std::exception, else a fixed text.
std::string errorText(const std::exception_ptr& error);

// The stack trace an error recorded, or the current stack for errors that
// recorded none.
StackTrace stackTraceOf(const std::exception_ptr& error);

}  // namespace foundation
