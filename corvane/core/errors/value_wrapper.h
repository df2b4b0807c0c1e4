#pragma once

#include <optional>
#include <string>
#include <utility>

#include "corvane/core/errors/describe.h"
#include "corvane/core/errors/error_details.h"
#include "corvane/core/errors/status.h"

namespace corvane {

// One asynchronous value inside a state: its progress, the last value and the
// last failure recorded. The transition methods carry value and error forward;
// to start over, build a fresh wrapper with wrapInitial() and friends.
template <typename T>
class ValueWrapper {
 public:
  // Initial, holding nothing (what wrapInitial<T>() gives).
  ValueWrapper() = default;
  explicit ValueWrapper(Status status, std::optional<T> value = std::nullopt,
                        std::optional<ErrorDetails> error = std::nullopt)
      : error_(std::move(error)), status_(status), value_(std::move(value)) {}

  const std::optional<ErrorDetails>& error() const { return error_; }
  Status status() const { return status_; }
  const std::optional<T>& value() const { return value_; }

  // Only the status decides these; a kept error does not make isError true.
  bool isInitial() const { return status_ == Status::initial; }
  bool isLoading() const { return status_ == Status::loading; }
  bool isSuccess() const { return status_ == Status::success; }
  bool isError() const { return status_ == Status::error; }

  // An absent value or error keeps the receiver's: neither can be removed here.
  ValueWrapper copyWith(Status status, std::optional<T> value,
                        std::optional<ErrorDetails> error = std::nullopt) const {
    return ValueWrapper(status, value ? std::move(value) : value_,
                        error ? std::move(error) : error_);
  }
  ValueWrapper toSuccess(std::optional<T> value) const {
    return copyWith(Status::success, std::move(value));
  }
  ValueWrapper toLoading() const { return copyWith(Status::loading, std::nullopt); }
  ValueWrapper toError(std::optional<ErrorDetails> details) const {
    return copyWith(Status::error, value_, std::move(details));
  }

  // "Error(<message> <stack trace>)" for an error, else "(<status>) ValueWrapper(<value>)";
  // anything missing reads "null".
  std::string toString() const {
    if (status_ == Status::error) {
      const std::string message = error_ ? error_->message() : "null";
      const std::string trace =
          error_ && error_->stackTrace() ? error_->stackTrace()->toString() : "null";
      return "Error(" + message + " " + trace + ")";
    }
    return "(" + statusName(status_) + ") ValueWrapper(" + describe(value_) + ")";
  }

  bool operator==(const ValueWrapper&) const = default;

 private:
  std::optional<ErrorDetails> error_;
  Status status_ = Status::initial;
  std::optional<T> value_;
};

// Wrapping a plain (possibly absent) value into a brand-new wrapper, so nothing
// of an earlier wrapper survives.

template <typename T>
ValueWrapper<T> wrapInitial(std::optional<T> value = std::nullopt) {
  return ValueWrapper<T>(Status::initial, std::move(value));
}
template <typename T>
ValueWrapper<T> wrapInitial(T value) {
  return ValueWrapper<T>(Status::initial, std::move(value));
}

template <typename T>
ValueWrapper<T> wrapLoading(std::optional<T> value = std::nullopt) {
  return ValueWrapper<T>(Status::loading, std::move(value));
}
template <typename T>
ValueWrapper<T> wrapLoading(T value) {
  return ValueWrapper<T>(Status::loading, std::move(value));
}

template <typename T>
ValueWrapper<T> wrapSuccess(std::optional<T> value = std::nullopt) {
  return ValueWrapper<T>(Status::success, std::move(value));
}
template <typename T>
ValueWrapper<T> wrapSuccess(T value) {
  return ValueWrapper<T>(Status::success, std::move(value));
}

template <typename T>
ValueWrapper<T> wrapError(std::optional<T> value = std::nullopt,
                          std::optional<ErrorDetails> details = std::nullopt) {
  return ValueWrapper<T>(Status::error, std::move(value), std::move(details));
}
template <typename T>
ValueWrapper<T> wrapError(T value, std::optional<ErrorDetails> details = std::nullopt) {
  return ValueWrapper<T>(Status::error, std::move(value), std::move(details));
}

}  // namespace corvane
