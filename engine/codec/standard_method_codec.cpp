/*
 * Frames method calls and replies as sequences of standard-codec values in one buffer. A call is
 * the method name followed by its arguments. A reply is a kind byte followed by either the result
 * or the error fields. Decoding checks the shape of each part and refuses trailing bytes. An error
 * reply becomes a thrown PlatformException instead of a return value.
 */
#include "engine/codec/standard_method_codec.h"

#include "engine/codec/codec_errors.h"
#include "engine/codec/platform_exception.h"

namespace engine {

namespace {

constexpr std::uint8_t kSuccess = 0;
constexpr std::uint8_t kError = 1;

void expectEnd(const ByteReader& r, const char* what) {
  if (r.remaining() != 0) {
    throw CodecException(std::to_string(r.remaining()) + " unexpected bytes after the " + what);
  }
}

std::optional<std::string> optionalString(const EncodableValue& v, const char* what) {
  if (v.isNull()) return std::nullopt;
  if (!v.isString())
    throw CodecException(std::string("Invalid envelope: ") + what + " is a " + typeName(v.type()));
  return v.asString();
}

}  // namespace

const StandardMethodCodec& StandardMethodCodec::instance() {
  static const StandardMethodCodec codec;
  return codec;
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) const {
  ByteWriter w;
  // Both values share one writer, so alignment padding in the arguments counts from the start of
  // the call's buffer, as the reader over the whole message expects.
  codec_.writeValue(w, EncodableValue(call.method));
  codec_.writeValue(w, call.arguments);
  return w.take();
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray& message) const {
  ByteReader r(message);
  EncodableValue method = codec_.readValue(r);
  if (!method.isString()) {
    throw CodecException(std::string("Invalid method call: the name is a ") +
                         typeName(method.type()));
  }
  EncodableValue arguments = codec_.readValue(r);
  expectEnd(r, "method call");
  return MethodCall{method.asString(), std::move(arguments)};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) const {
  ByteWriter w;
  // The kind byte sits at offset 0, so every later alignment counts it. decodeEnvelope reads the
  // same bytes with a single reader.
  w.writeByte(kSuccess);
  codec_.writeValue(w, result);
  return w.take();
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                    const std::optional<std::string>& message,
                                                    const EncodableValue& details) const {
  ByteWriter w;
  w.writeByte(kError);
  codec_.writeValue(w, EncodableValue(code));
  // An absent message is written as null, which optionalString turns back into nullopt.
  codec_.writeValue(w, message ? EncodableValue(*message) : EncodableValue());
  codec_.writeValue(w, details);
  return w.take();
}

EncodableValue StandardMethodCodec::decodeEnvelope(const QByteArray& envelope) const {
  ByteReader r(envelope);
  const std::uint8_t kind = r.readByte();
  if (kind == kSuccess) {
    EncodableValue result = codec_.readValue(r);
    expectEnd(r, "success envelope");
    return result;
  }
  if (kind != kError) {
    throw CodecException("Invalid envelope: kind " + std::to_string(kind));
  }
  const EncodableValue code = codec_.readValue(r);
  if (!code.isString()) {
    throw CodecException(std::string("Invalid envelope: the error code is a ") +
                         typeName(code.type()));
  }
  std::optional<std::string> message = optionalString(codec_.readValue(r), "the error message");
  EncodableValue details = codec_.readValue(r);
  std::optional<std::string> stackTrace;
  // The stack trace is read only when bytes remain, so three-field error envelopes, such as those
  // encodeErrorEnvelope writes, are accepted. A fourth field must be a string or null.
  if (r.remaining() != 0) stackTrace = optionalString(codec_.readValue(r), "the stack trace");
  expectEnd(r, "error envelope");
  throw PlatformException(code.asString(), std::move(message), std::move(details),
                          std::move(stackTrace));
}

}  // namespace engine
