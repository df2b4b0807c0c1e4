/*
 * Exceptions keep a stack trace taken when they are built; the helpers read text or a trace from a
 * std::exception_ptr by rethrowing it and catching it by type.
 */
#include "foundation/errors/exception.h"

#include <cerrno>

namespace foundation {

// message_ is initialised first, by declaration order, so it copies message before text_ moves
// from it; skip 1 leaves this constructor out of the trace.
Exception::Exception(std::string message, Trace trace)
    : message_(message),
      text_(std::move(message)),
      stackTrace_(trace == Trace::record ? StackTrace::current(1) : StackTrace()) {}

Exception::Exception(std::string message, std::string text, Trace trace)
    : message_(std::move(message)),
      text_(std::move(text)),
      stackTrace_(trace == Trace::record ? StackTrace::current(2) : StackTrace()) {}

bool isNoSpaceError(int errorNumber) {
  return errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG;
}

std::string errorText(const std::exception_ptr& error) {
  if (!error) return "null";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

// Other errors, and null, get the current stack without this function's frame.
StackTrace stackTraceOf(const std::exception_ptr& error) {
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      return e.stackTrace();
    } catch (...) {
    }
  }
  return StackTrace::current(1);
}

}  // namespace foundation
