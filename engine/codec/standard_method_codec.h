#pragma once

#include "engine/codec/method_codec.h"
#include "engine/codec/standard_message_codec.h"
#include "foundation/export.h"

namespace engine {

// Method calls and envelopes over the standard message codec: a call is the
// method name then the arguments; a reply is byte 0 then the value, or byte 1
// then code, message and details (and, when sent, a stack trace).
class TARVOLT_ENGINE_EXPORT StandardMethodCodec : public MethodCodec {
 public:
  static const StandardMethodCodec& instance();

  explicit StandardMethodCodec(const StandardMessageCodec& codec = StandardMessageCodec::instance())
      : codec_(codec) {}

  QByteArray encodeMethodCall(const MethodCall& call) const override;
  MethodCall decodeMethodCall(const QByteArray& message) const override;
  QByteArray encodeSuccessEnvelope(const EncodableValue& result) const override;
  QByteArray encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                 const EncodableValue& details) const override;
  EncodableValue decodeEnvelope(const QByteArray& envelope) const override;

 private:
  const StandardMessageCodec& codec_;
};

}  // namespace engine
