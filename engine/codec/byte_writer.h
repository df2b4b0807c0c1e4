#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "foundation/export.h"

namespace engine {

// Appends little-endian fields to a message buffer.
class TARVOLT_ENGINE_EXPORT ByteWriter {
 public:
  void writeByte(std::uint8_t v) { buffer_.append(static_cast<char>(v)); }
  void writeUint16(std::uint16_t v);
  void writeUint32(std::uint32_t v);
  void writeInt32(std::int32_t v) { writeUint32(static_cast<std::uint32_t>(v)); }
  void writeInt64(std::int64_t v);
  void writeFloat32(float v);
  void writeFloat64(double v);
  void writeBytes(const void* data, std::size_t size);
  // Zero bytes up to the next multiple of alignment, counted from the buffer's start.
  void writeAlignment(std::size_t alignment);

  std::size_t position() const { return static_cast<std::size_t>(buffer_.size()); }
  QByteArray take() { return std::move(buffer_); }

 private:
  QByteArray buffer_;
};

}  // namespace engine
