#pragma once

#include <optional>
#include <string>

#include "engine/codec/encodable_value.h"
#include "foundation/errors/exception.h"
#include "foundation/export.h"

namespace engine {

// An error reply of a method call: a code, an optional message, details, and
// the stack trace text the answering side may have sent.
class TARVOLT_ENGINE_EXPORT PlatformException : public foundation::Exception {
 public:
  explicit PlatformException(std::string code, std::optional<std::string> message = std::nullopt,
                             EncodableValue details = {},
                             std::optional<std::string> remoteStackTrace = std::nullopt);

  const std::string& code() const { return code_; }
  // Hides Exception::message(): the reply's message may be absent.
  const std::optional<std::string>& message() const { return message_; }
  const EncodableValue& details() const { return details_; }
  const std::optional<std::string>& remoteStackTrace() const { return remoteStackTrace_; }

 private:
  std::string code_;
  std::optional<std::string> message_;
  EncodableValue details_;
  std::optional<std::string> remoteStackTrace_;
};

// A method call that nobody answered: no handler on the channel, or the handler
// does not implement the method.
class TARVOLT_ENGINE_EXPORT MissingPluginException : public foundation::Exception {
 public:
  MissingPluginException(const std::string& method, const std::string& channel);
};

}  // namespace engine
