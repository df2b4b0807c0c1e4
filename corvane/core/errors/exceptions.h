#pragma once

#include <string>

#include "foundation/errors/exception.h"

namespace corvane {

// The data layer's exceptions. Each carries one message; what() is the type
// name, " -> " and the message.

// Reserved for failures a server reports.
class ServerException : public foundation::Exception {
 public:
  explicit ServerException(const std::string& message)
      : Exception(message, "ServerException -> " + message) {}
};

class NetworkException : public foundation::Exception {
 public:
  explicit NetworkException(const std::string& message)
      : Exception(message, "NetworkException -> " + message) {}
};

class CacheException : public foundation::Exception {
 public:
  explicit CacheException(const std::string& message)
      : Exception(message, "CacheException -> " + message) {}
};

class AuthenticationException : public foundation::Exception {
 public:
  explicit AuthenticationException(const std::string& message)
      : Exception(message, "AuthenticationException -> " + message) {}
};

// This build has no backend to sign in with: nothing was tried, nothing failed.
class SignInUnavailableException : public foundation::Exception {
 public:
  SignInUnavailableException()
      : Exception(kMessage, std::string("SignInUnavailableException -> ") + kMessage) {}
  static constexpr const char* kMessage = "Sign-in is not available in this build of Tarvolt";
};

}  // namespace corvane
