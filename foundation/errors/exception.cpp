#include "foundation/errors/exception.h"

namespace foundation {

Exception::Exception(std::string message) : Exception(message, message) {}

Exception::Exception(std::string message, std::string text)
    : message_(std::move(message)), text_(std::move(text)), stackTrace_(StackTrace::current(2)) {}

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
