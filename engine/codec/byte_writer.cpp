/*
 * Serializes integers and floats into the buffer one byte at a time, lowest byte first, so the
 * output is little-endian whatever the host's byte order; signed and floating values are first
 * reinterpreted as unsigned bits of the same width.
 */
#include "engine/codec/byte_writer.h"

#include <bit>

namespace engine {

namespace {
template <typename U>
void appendLittleEndian(QByteArray& buffer, U v) {
  for (std::size_t i = 0; i < sizeof(U); ++i) {
    // Example: the uint16 0x1234 appends 0x34, then 0x12.
    buffer.append(static_cast<char>(static_cast<std::uint8_t>(v >> (8 * i))));
  }
}
}  // namespace

void ByteWriter::writeUint16(std::uint16_t v) { appendLittleEndian(buffer_, v); }
void ByteWriter::writeUint32(std::uint32_t v) { appendLittleEndian(buffer_, v); }
void ByteWriter::writeInt64(std::int64_t v) {
  appendLittleEndian(buffer_, static_cast<std::uint64_t>(v));
}
void ByteWriter::writeFloat32(float v) {
  appendLittleEndian(buffer_, std::bit_cast<std::uint32_t>(v));
}
void ByteWriter::writeFloat64(double v) {
  appendLittleEndian(buffer_, std::bit_cast<std::uint64_t>(v));
}

void ByteWriter::writeBytes(const void* data, std::size_t size) {
  if (size > 0) buffer_.append(static_cast<const char*>(data), static_cast<int>(size));
}

void ByteWriter::writeAlignment(std::size_t alignment) {
  const std::size_t mod = position() % alignment;
  // Example: at position 5 with alignment 8, mod is 5, so 3 zero bytes bring the position to 8.
  if (mod != 0) buffer_.append(static_cast<int>(alignment - mod), '\0');
}

}  // namespace engine
