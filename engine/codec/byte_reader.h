#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <QByteArray>

#include "foundation/export.h"

namespace engine {

// Reads little-endian fields from a message buffer; every read is bounds-checked
// and throws CodecException instead of passing the end.
class TARVOLT_ENGINE_EXPORT ByteReader {
 public:
  // Keeps a reference: data must outlive the reader.
  explicit ByteReader(const QByteArray& data);

  std::uint8_t readByte();
  std::uint16_t readUint16();
  std::uint32_t readUint32();
  std::int32_t readInt32() { return static_cast<std::int32_t>(readUint32()); }
  std::int64_t readInt64();
  float readFloat32();
  double readFloat64();
  void readBytes(void* out, std::size_t size);
  std::string readText(std::size_t size);
  // Skips the padding up to the next multiple of alignment from the buffer's start.
  void readAlignment(std::size_t alignment);

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  void require(std::size_t n) const;
  std::uint64_t readLittleEndian(std::size_t n);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace engine
