#pragma once

#include <optional>

#include <QByteArray>

#include "engine/codec/byte_reader.h"
#include "engine/codec/byte_writer.h"
#include "engine/codec/encodable_value.h"
#include "foundation/export.h"

namespace engine {

// The toolkit's standard binary message codec. Decoding never trusts its input:
// malformed bytes raise CodecException.
class TARVOLT_ENGINE_EXPORT StandardMessageCodec {
 public:
  // Lists and maps nested deeper than this are refused both ways.
  static constexpr int kMaxDepth = 128;

  static const StandardMessageCodec& instance();

  QByteArray encodeMessage(const EncodableValue& value) const;
  // An absent or empty message is null; bytes after the value are an error.
  EncodableValue decodeMessage(const std::optional<QByteArray>& message) const;

  // One value at the writer's / reader's position (for envelopes holding several).
  void writeValue(ByteWriter& writer, const EncodableValue& value) const;
  EncodableValue readValue(ByteReader& reader) const;

 private:
  void writeValue(ByteWriter& writer, const EncodableValue& value, int depth) const;
  EncodableValue readValue(ByteReader& reader, int depth) const;
};

}  // namespace engine
