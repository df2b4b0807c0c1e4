#pragma once

#include <string>

#include "foundation/errors/exception.h"

namespace sdk::backend {

// A failure of the backend or of the way to it. Texts never hold a token, a key, a code or an
// address with its query. Any thread.
class BackendException : public foundation::Exception {
 public:
  explicit BackendException(const std::string& message, int status = 0)
      : Exception(message, "BackendException -> " + message), status_(status) {}
  // The HTTP status, 0 when no answer came.
  int status() const { return status_; }

 private:
  int status_;
};

// The backend is not configured in this build.
class BackendDisabledException : public BackendException {
 public:
  BackendDisabledException() : BackendException("The backend is not configured") {}
};

// The server did not confirm the sign-out; the local sign-out has already happened.
class LogoutRequestException : public BackendException {
 public:
  using BackendException::BackendException;
};

}  // namespace sdk::backend
