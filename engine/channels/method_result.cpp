/*
 * Encodes a handler's outcome with the codec and passes it to the stored reply. Not-implemented
 * goes out as no payload at all rather than as an envelope.
 */
#include "engine/channels/method_result.h"

namespace engine {

void MethodResult::success(const EncodableValue& value) {
  QByteArray envelope = codec_.encodeSuccessEnvelope(value);
  reply_(std::move(envelope));
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
  QByteArray envelope = codec_.encodeErrorEnvelope(code, message, details);
  reply_(std::move(envelope));
}

void MethodResult::notImplemented() { reply_(std::nullopt); }

}  // namespace engine
