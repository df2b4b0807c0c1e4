/*
 * Encodes EncodableValue trees into the standard binary format and decodes them back. Each value
 * starts with a one-byte type tag. Strings, byte lists, typed lists, lists and maps follow the tag
 * with a variable-length size. Doubles and the 32- and 64-bit lists are zero-padded so their
 * payload starts at a multiple of their element width, counted from the buffer's start. Writing
 * and reading recurse through lists and maps with a depth counter, and the decoder checks every
 * count against the bytes left before it allocates.
 */
#include "engine/codec/standard_message_codec.h"

#include <limits>
#include <unordered_map>

#include "engine/codec/codec_errors.h"
#include "foundation/text/utf8.h"

namespace engine {

namespace {

// Tags are written as raw bytes, so changing a value changes the encoding of every message that
// uses it.
enum : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

std::string offsetText(std::size_t pos) { return " at offset " + std::to_string(pos); }

void writeSize(ByteWriter& w, std::size_t size) {
  // Sizes below 254 fit in one byte; 254 and 255 mark a following uint16 or uint32. Example: 300
  // is written as 254, 0x2C, 0x01.
  if (size < 254) {
    w.writeByte(static_cast<std::uint8_t>(size));
  } else if (size <= 0xFFFF) {
    w.writeByte(254);
    w.writeUint16(static_cast<std::uint16_t>(size));
  } else if (size <= std::numeric_limits<std::uint32_t>::max()) {
    w.writeByte(255);
    w.writeUint32(static_cast<std::uint32_t>(size));
  } else {
    throw CodecException("Cannot encode a size of " + std::to_string(size));
  }
}

std::size_t readSize(ByteReader& r) {
  const std::uint8_t b = r.readByte();
  if (b < 254) return b;
  if (b == 254) return r.readUint16();
  return r.readUint32();
}

// Refuses counts the remaining bytes cannot hold before anything is allocated.
void checkCount(const ByteReader& r, std::size_t count, std::size_t minBytesEach,
                std::size_t start) {
  // Dividing instead of multiplying cannot overflow. Example: 1000 map entries with 10 bytes left
  // fail, since 1000 > 10 / 2. The start offset, where the value's tag lies, goes into the error
  // text.
  if (count > r.remaining() / minBytesEach) {
    throw CodecException("Count of " + std::to_string(count) + offsetText(start) + " exceeds the " +
                         std::to_string(r.remaining()) + " bytes left");
  }
}

std::string readString(ByteReader& r, std::size_t start) {
  const std::size_t size = readSize(r);
  checkCount(r, size, 1, start);
  std::string s = r.readText(size);
  if (!foundation::utf8::isValid(s))
    throw CodecException("Invalid UTF-8 in string" + offsetText(start));
  return s;
}

template <typename T, typename Write>
void writeTypedList(ByteWriter& w, std::uint8_t type, const std::vector<T>& v, std::size_t align,
                    Write write) {
  w.writeByte(type);
  writeSize(w, v.size());
  // Padding comes after the size, so the elements themselves start on a multiple of their width.
  // Example: a tag at 0 and a one-byte size at 1 are followed by two zero bytes, so an int32
  // list's elements start at 4.
  if (align > 1) w.writeAlignment(align);
  for (const T& e : v) write(e);
}

template <typename T, typename Read>
EncodableValue readTypedList(ByteReader& r, std::size_t align, std::size_t start, Read read) {
  const std::size_t count = readSize(r);
  // Padding is skipped before the count check, so the check sees only the bytes that can hold
  // elements.
  if (align > 1) r.readAlignment(align);
  checkCount(r, count, sizeof(T), start);
  std::vector<T> v;
  v.reserve(count);
  for (std::size_t i = 0; i < count; ++i) v.push_back(read());
  return EncodableValue(std::move(v));
}

}  // namespace

const StandardMessageCodec& StandardMessageCodec::instance() {
  static const StandardMessageCodec codec;
  return codec;
}

QByteArray StandardMessageCodec::encodeMessage(const EncodableValue& value) const {
  ByteWriter w;
  writeValue(w, value);
  return w.take();
}

EncodableValue StandardMessageCodec::decodeMessage(const std::optional<QByteArray>& message) const {
  // An absent or empty message decodes to null. encodeMessage never produces an empty message,
  // since null writes its tag.
  if (!message || message->isEmpty()) return EncodableValue();
  ByteReader r(*message);
  EncodableValue value = readValue(r);
  // A message holds exactly one value; anything after it is refused.
  if (r.remaining() != 0) {
    throw CodecException(std::to_string(r.remaining()) + " unexpected bytes after the value" +
                         offsetText(r.position()));
  }
  return value;
}

void StandardMessageCodec::writeValue(ByteWriter& w, const EncodableValue& value) const {
  writeValue(w, value, 0);
}

EncodableValue StandardMessageCodec::readValue(ByteReader& r) const { return readValue(r, 0); }

void StandardMessageCodec::writeValue(ByteWriter& w, const EncodableValue& value, int depth) const {
  using Type = EncodableValue::Type;
  switch (value.type()) {
    case Type::Null:
      w.writeByte(kNull);
      return;
    case Type::Bool:
      w.writeByte(value.asBool() ? kTrue : kFalse);
      return;
    case Type::Int32:
    case Type::Int64: {
      // An int is written by its value, not its stored width. An int64 holding 7 goes out as
      // int32, so it decodes as int32.
      const std::int64_t v = value.asInt();
      if (v >= std::numeric_limits<std::int32_t>::min() &&
          v <= std::numeric_limits<std::int32_t>::max()) {
        w.writeByte(kInt32);
        w.writeInt32(static_cast<std::int32_t>(v));
      } else {
        w.writeByte(kInt64);
        w.writeInt64(v);
      }
      return;
    }
    case Type::Double:
      w.writeByte(kFloat64);
      // Padding is counted from the writer's start. So the same double can be preceded by 0 to 7
      // zero bytes, depending on what came before it.
      w.writeAlignment(8);
      w.writeFloat64(value.asDouble());
      return;
    case Type::String: {
      const std::string& s = value.asString();
      if (!foundation::utf8::isValid(s))
        throw CodecException("Cannot encode a string that is not UTF-8");
      w.writeByte(kString);
      writeSize(w, s.size());
      w.writeBytes(s.data(), s.size());
      return;
    }
    case Type::Uint8List: {
      const auto& v = *value.getIf<std::vector<std::uint8_t>>();
      w.writeByte(kUint8List);
      writeSize(w, v.size());
      w.writeBytes(v.data(), v.size());
      return;
    }
    case Type::Int32List:
      writeTypedList(w, kInt32List, *value.getIf<std::vector<std::int32_t>>(), 4,
                     [&](std::int32_t e) { w.writeInt32(e); });
      return;
    case Type::Int64List:
      writeTypedList(w, kInt64List, *value.getIf<std::vector<std::int64_t>>(), 8,
                     [&](std::int64_t e) { w.writeInt64(e); });
      return;
    case Type::Float32List:
      writeTypedList(w, kFloat32List, *value.getIf<std::vector<float>>(), 4,
                     [&](float e) { w.writeFloat32(e); });
      return;
    case Type::Float64List:
      writeTypedList(w, kFloat64List, *value.getIf<std::vector<double>>(), 8,
                     [&](double e) { w.writeFloat64(e); });
      return;
    case Type::List:
    case Type::Map:
      break;
  }
  // Only lists and maps reach this point, so scalars never count toward the limit. The outermost
  // container is depth 0, so at most 128 container levels fit.
  if (depth >= kMaxDepth) {
    throw CodecException("Cannot encode values nested deeper than " + std::to_string(kMaxDepth));
  }
  if (value.isList()) {
    const EncodableList& list = value.asList();
    w.writeByte(kList);
    writeSize(w, list.size());
    for (const EncodableValue& e : list) writeValue(w, e, depth + 1);
  } else {
    const EncodableMap& map = value.asMap();
    w.writeByte(kMap);
    writeSize(w, map.size());
    for (const auto& [k, v] : map) {
      writeValue(w, k, depth + 1);
      writeValue(w, v, depth + 1);
    }
  }
}

EncodableValue StandardMessageCodec::readValue(ByteReader& r, int depth) const {
  const std::size_t start = r.position();
  const std::uint8_t type = r.readByte();
  switch (type) {
    case kNull:
      return EncodableValue();
    case kTrue:
      return EncodableValue(true);
    case kFalse:
      return EncodableValue(false);
    case kInt32:
      return EncodableValue(r.readInt32());
    case kInt64:
      return EncodableValue(r.readInt64());
    case kLargeInt:
    // A large-int payload is read the same way as a string and comes back as a string value.
    case kString:
      return EncodableValue(readString(r, start));
    case kFloat64:
      r.readAlignment(8);
      return EncodableValue(r.readFloat64());
    case kUint8List: {
      const std::size_t count = readSize(r);
      checkCount(r, count, 1, start);
      // The allocation follows the count check, so a forged count cannot request more than the
      // remaining bytes.
      std::vector<std::uint8_t> v(count);
      r.readBytes(v.data(), count);
      return EncodableValue(std::move(v));
    }
    case kInt32List:
      return readTypedList<std::int32_t>(r, 4, start, [&] { return r.readInt32(); });
    case kInt64List:
      return readTypedList<std::int64_t>(r, 8, start, [&] { return r.readInt64(); });
    case kFloat32List:
      return readTypedList<float>(r, 4, start, [&] { return r.readFloat32(); });
    case kFloat64List:
      return readTypedList<double>(r, 8, start, [&] { return r.readFloat64(); });
    case kList:
    case kMap:
      break;
    default:
      throw CodecException("Unknown value type " + std::to_string(type) + offsetText(start));
  }
  if (depth >= kMaxDepth) {
    throw CodecException("Values nested deeper than " + std::to_string(kMaxDepth) +
                         offsetText(start));
  }
  const std::size_t count = readSize(r);
  if (type == kList) {
    // Each list element needs at least its tag byte.
    checkCount(r, count, 1, start);
    EncodableList list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) list.push_back(readValue(r, depth + 1));
    return EncodableValue(std::move(list));
  }
  // Each map entry needs at least two bytes: one tag for the key and one for the value.
  checkCount(r, count, 2, start);
  EncodableMap map;
  map.entries_.reserve(count);
  // A repeated key replaces the earlier value; the hash index keeps hostile
  // messages with many keys from costing quadratic time.
  std::unordered_multimap<std::size_t, std::size_t> index;
  for (std::size_t i = 0; i < count; ++i) {
    EncodableValue key = readValue(r, depth + 1);
    EncodableValue value = readValue(r, depth + 1);
    // Equal keys hash alike, so a repeated key always lands in its own bucket. Comparing with ==
    // inside the bucket separates true duplicates from hash collisions.
    const std::size_t h = key.hash();
    auto [it, end] = index.equal_range(h);
    for (; it != end; ++it) {
      if (map.entries_[it->second].first == key) break;
    }
    if (it != end) {
      // The duplicate keeps the first key's position and stored key, as EncodableMap::set does.
      map.entries_[it->second].second = std::move(value);
    } else {
      index.emplace(h, map.entries_.size());
      map.entries_.emplace_back(std::move(key), std::move(value));
    }
  }
  return EncodableValue(std::move(map));
}

}  // namespace engine
