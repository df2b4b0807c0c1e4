/*
 * Walks a message buffer with one cursor. Every read first checks the remaining bytes, then
 * consumes them and advances pos_, so fields must be read in the order they appear in the message.
 */
#include "engine/codec/byte_reader.h"

#include <bit>
#include <cstring>

#include "engine/codec/codec_errors.h"

namespace engine {

ByteReader::ByteReader(const QByteArray& data)
    : data_(reinterpret_cast<const std::uint8_t*>(data.constData())),
      size_(static_cast<std::size_t>(data.size())) {}

void ByteReader::require(std::size_t n) const {
  if (n > remaining()) {
    throw CodecException("Truncated message: needs " + std::to_string(n) + " bytes at offset " +
                         std::to_string(pos_) + ", has " + std::to_string(remaining()));
  }
}

std::uint64_t ByteReader::readLittleEndian(std::size_t n) {
  require(n);
  std::uint64_t v = 0;
  // Byte i is shifted left by 8*i, so reading the bytes 0x34 0x12 with n=2 gives 0x1234.
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{data_[pos_ + i]} << (8 * i);
  pos_ += n;
  return v;
}

std::uint8_t ByteReader::readByte() { return static_cast<std::uint8_t>(readLittleEndian(1)); }
std::uint16_t ByteReader::readUint16() { return static_cast<std::uint16_t>(readLittleEndian(2)); }
std::uint32_t ByteReader::readUint32() { return static_cast<std::uint32_t>(readLittleEndian(4)); }
std::int64_t ByteReader::readInt64() { return static_cast<std::int64_t>(readLittleEndian(8)); }
float ByteReader::readFloat32() {
  // The 32 bits are reinterpreted rather than converted, which gives the float those bytes encode.
  return std::bit_cast<float>(static_cast<std::uint32_t>(readLittleEndian(4)));
}
double ByteReader::readFloat64() { return std::bit_cast<double>(readLittleEndian(8)); }

void ByteReader::readBytes(void* out, std::size_t size) {
  require(size);
  // Skipped when size is zero, so out may then be null without reaching memcpy.
  if (size > 0) std::memcpy(out, data_ + pos_, size);
  pos_ += size;
}

std::string ByteReader::readText(std::size_t size) {
  require(size);
  std::string s(reinterpret_cast<const char*>(data_ + pos_), size);
  pos_ += size;
  return s;
}

void ByteReader::readAlignment(std::size_t alignment) {
  // Padding is measured from the buffer's start. At position 5 with alignment 8, mod is 5 and
  // three bytes are skipped; at position 8, nothing is skipped.
  const std::size_t mod = pos_ % alignment;
  if (mod == 0) return;
  require(alignment - mod);
  pos_ += alignment - mod;
}

}  // namespace engine
