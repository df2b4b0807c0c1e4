#pragma once

#include <optional>
#include <string>

#include <QByteArray>

#include "engine/codec/encodable_value.h"
#include "engine/codec/method_call.h"
#include "foundation/export.h"

namespace engine {

// Turns method calls and their replies into bytes and back. The not-implemented
// reply is no envelope at all: an empty reply.
class TARVOLT_ENGINE_EXPORT MethodCodec {
 public:
  virtual ~MethodCodec() = default;

  virtual QByteArray encodeMethodCall(const MethodCall& call) const = 0;
  // Throws CodecException for bytes that are no method call.
  virtual MethodCall decodeMethodCall(const QByteArray& message) const = 0;

  virtual QByteArray encodeSuccessEnvelope(const EncodableValue& result) const = 0;
  virtual QByteArray encodeErrorEnvelope(const std::string& code,
                                         const std::optional<std::string>& message,
                                         const EncodableValue& details) const = 0;
  // The success value; an error envelope throws PlatformException, malformed
  // bytes CodecException.
  virtual EncodableValue decodeEnvelope(const QByteArray& envelope) const = 0;
};

}  // namespace engine
