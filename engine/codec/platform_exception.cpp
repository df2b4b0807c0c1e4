/*
 * Builds the exception text for error replies and for unanswered calls. Each constructor hands the
 * base exception a bare message plus a fuller formatted text.
 */
#include "engine/codec/platform_exception.h"

namespace engine {

namespace {
std::string platformText(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details,
                         const std::optional<std::string>& stackTrace) {
  // Absent parts print as null. For example, code "E1" with nothing else gives
  // "PlatformException(E1, null, null, null)".
  return "PlatformException(" + code + ", " + message.value_or("null") + ", " + details.toString() +
         ", " + stackTrace.value_or("null") + ")";
}

std::string missingText(const std::string& method, const std::string& channel) {
  return "No implementation found for method " + method + " on channel " + channel;
}
}  // namespace

// The base gets the message, or an empty string when it is absent. The members keep the parts as
// given, so callers can tell an absent message from an empty one.
PlatformException::PlatformException(std::string code, std::optional<std::string> message,
                                     EncodableValue details,
                                     std::optional<std::string> remoteStackTrace)
    : Exception(message.value_or(""), platformText(code, message, details, remoteStackTrace)),
      code_(std::move(code)),
      message_(std::move(message)),
      details_(std::move(details)),
      remoteStackTrace_(std::move(remoteStackTrace)) {}

MissingPluginException::MissingPluginException(const std::string& method,
                                               const std::string& channel)
    : Exception(missingText(method, channel),
                "MissingPluginException(" + missingText(method, channel) + ")") {}

}  // namespace engine
