#pragma once

#include <exception>
#include <string>

#include "foundation/errors/stack_trace.h"
#include "foundation/export.h"

namespace foundation {

// Base of every exception the system raises: keeps its text and the stack
// where it was made, so reports carry where an error came from.
class TARVOLT_ENGINE_EXPORT Exception : public std::exception {
 public:
  // Whether the stack is recorded. A failure of the machine rather than of the
  // code (a full disk) records none: where the code stood says nothing about
  // it, and a log of it stays one line however often it recurs.
  enum class Trace { record, none };

  explicit Exception(std::string message, Trace trace = Trace::record);

  // The full text form (subclasses may decorate the message).
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& message() const { return message_; }
  const StackTrace& stackTrace() const { return stackTrace_; }

 protected:
  // For subclasses whose text form differs from the bare message.
  Exception(std::string message, std::string text, Trace trace = Trace::record);

 private:
  std::string message_;
  std::string text_;
  StackTrace stackTrace_;
};

// Raised for a use that breaks an object's rules (for example, emitting on a
// closed state holder).
class TARVOLT_ENGINE_EXPORT StateError : public Exception {
 public:
  explicit StateError(std::string message) : Exception(message, "Bad state: " + message) {}
};

// Whether a system error number says there is no room to write: the disk or
// the user's quota is full, or the file-size limit is reached.
TARVOLT_ENGINE_EXPORT bool isNoSpaceError(int errorNumber);

// The text of any caught error: what() for std::exception, else a fixed text.
TARVOLT_ENGINE_EXPORT std::string errorText(const std::exception_ptr& error);

// The stack trace an error recorded, or the current stack for errors that
// recorded none.
TARVOLT_ENGINE_EXPORT StackTrace stackTraceOf(const std::exception_ptr& error);

}  // namespace foundation
