/*
 * Encodes and decodes box file frames. Both appendFrame overloads go through appendWith, which
 * reserves four bytes for the length and has FrameWriter append the key and typed value, checking
 * each write against the size limit. finish then fills in the length and appends a CRC-32; on any
 * throw the output is cut back. readFrame checks the length and checksum before FrameReader
 * decodes the key and value, and it bounds every stored count by the bytes left in the frame.
 * valueLength and frameLength give the byte counts the writer would produce for JSON without
 * writing anything.
 */
#include "corvane/core/storage/box_file.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "corvane/core/storage/crc32.h"
#include "foundation/text/utf8.h"

namespace corvane {

using foundation::Json;
using Kind = BoxValue::Kind;

namespace {

// Key kind byte. An integer key follows it as 4 bytes; a text key follows as a one-byte length and
// then its bytes.
constexpr std::uint8_t kIntegerKey = 0;
constexpr std::uint8_t kTextKey = 1;
// Integers are stored as reals; only reals in this range truncate back to a
// 64-bit integer.
constexpr double kIntLow = -0x1p63;
// The upper bound is exclusive because 2^63 is one past INT64_MAX and would overflow the cast
// back.
constexpr double kIntHigh = 0x1p63;

// Reads four bytes as little-endian, so bytes 01 02 00 00 give 0x0201 = 513.
std::uint32_t loadU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

void storeU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// Counts from the vector's size at construction, so frames already in the vector are untouched and
// do not count against the limit.
class FrameWriter {
 public:
  // The limit is clamped to kMaxFrameLength so the length that finish stores always fits its
  // 32-bit field.
  FrameWriter(std::vector<std::uint8_t>& out, std::uint64_t limit)
      : out_(out), start_(out.size()), limit_(std::min(limit, BoxFile::kMaxFrameLength)) {}

  void u8(std::uint8_t v) { raw(&v, 1); }
  // Takes a 64-bit value so that sizes above the 32-bit range throw as too large.
  void u32(std::uint64_t v) {
    if (v > std::numeric_limits<std::uint32_t>::max()) tooLarge();
    std::uint8_t b[4];
    storeU32(b, std::uint32_t(v));
    raw(b, 4);
  }
  void f64(double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(bits >> (8 * i));
    raw(b, 8);
  }
  // All bytes pass through here, so the limit is checked in one place. Example with limit 20: the
  // placeholder and an integer key make 9 bytes, and 8 more would give 9 + 8 + 4 = 21 > 20, which
  // throws.
  void raw(const void* data, std::size_t n) {
    // Leaves room for the checksum.
    if (out_.size() - start_ + n + 4 > limit_) tooLarge();
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }
  // A text is written as a 4-byte byte count followed by its UTF-8 bytes. Invalid UTF-8 is
  // refused, so the reader's UTF-8 check accepts what is written.
  void text(const std::string& s) {
    if (!foundation::utf8::isValid(s))
      throw BoxFormatError("Cannot write a text that is not valid UTF-8");
    u32(s.size());
    raw(s.data(), s.size());
  }
  void integer(std::int64_t v) {
    u8(std::uint8_t(Kind::integer));
    intPayload(v);
  }
  // Used on its own for the elements of int lists and sets, which carry no type byte per element.
  void intPayload(std::int64_t v) {
    const double d = static_cast<double>(v);
    // The integer goes through a double, so a magnitude above 2^53 is rounded first. INT64_MAX
    // rounds to 2^63 and is refused.
    if (!(d >= kIntLow && d < kIntHigh))
      throw BoxFormatError("Cannot write the integer " + std::to_string(v) +
                           ": it would not read back");
    f64(d);
  }
  void type(Kind k) { u8(std::uint8_t(k)); }

  // Arrays become lists, and objects become maps whose keys are written as text values, which
  // toJson can turn back into an object. Any value reached at depth 257 throws.
  void json(const Json& j, int depth) {
    if (depth > BoxFile::kMaxNesting) throw BoxFormatError("Cannot write a value nested this deep");
    switch (j.type()) {
      case Json::value_t::null:
        type(Kind::null);
        return;
      case Json::value_t::boolean:
        type(Kind::boolean);
        u8(j.get<bool>() ? 1 : 0);
        return;
      case Json::value_t::number_integer:
        integer(j.get<std::int64_t>());
        return;
      // A value above INT64_MAX, such as 2^63, cannot come back as the int64 the reader returns.
      case Json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
          throw BoxFormatError("Cannot write the integer " + std::to_string(u) +
                               ": it would not read back");
        integer(std::int64_t(u));
        return;
      }
      case Json::value_t::number_float:
        type(Kind::real);
        f64(j.get<double>());
        return;
      case Json::value_t::string:
        type(Kind::text);
        text(j.get_ref<const std::string&>());
        return;
      case Json::value_t::array:
        type(Kind::list);
        u32(j.size());
        for (const Json& e : j) json(e, depth + 1);
        return;
      case Json::value_t::object:
        type(Kind::map);
        u32(j.size());
        for (auto it = j.begin(); it != j.end(); ++it) {
          type(Kind::text);
          text(it.key());
          json(it.value(), depth + 1);
        }
        return;
      case Json::value_t::binary:
        throw BoxFormatError("Cannot write a value of kind binary");
      case Json::value_t::discarded:
        throw BoxFormatError("Cannot write a value of kind discarded");
    }
  }

  // Each list and set pair shares one case, since only the type byte differs between them.
  void value(const BoxValue& v, int depth) {
    if (depth > BoxFile::kMaxNesting) throw BoxFormatError("Cannot write a value nested this deep");
    switch (v.kind()) {
      case Kind::null:
        type(Kind::null);
        return;
      case Kind::integer:
        integer(v.asInt());
        return;
      case Kind::real:
        type(Kind::real);
        f64(v.asReal());
        return;
      case Kind::boolean:
        type(Kind::boolean);
        u8(v.asBool() ? 1 : 0);
        return;
      case Kind::text:
        type(Kind::text);
        text(v.asText());
        return;
      case Kind::bytes:
        type(Kind::bytes);
        u32(v.asBytes().size());
        raw(v.asBytes().data(), v.asBytes().size());
        return;
      case Kind::intList:
      case Kind::intSet:
        type(v.kind());
        u32(v.asIntList().size());
        for (std::int64_t i : v.asIntList()) intPayload(i);
        return;
      case Kind::realList:
      case Kind::realSet:
        type(v.kind());
        u32(v.asRealList().size());
        for (double d : v.asRealList()) f64(d);
        return;
      case Kind::boolList:
        type(Kind::boolList);
        u32(v.asBoolList().size());
        for (bool b : v.asBoolList()) u8(b ? 1 : 0);
        return;
      case Kind::textList:
      case Kind::textSet:
        type(v.kind());
        u32(v.asTextList().size());
        for (const std::string& s : v.asTextList()) text(s);
        return;
      case Kind::list:
      case Kind::set:
        type(v.kind());
        u32(v.asList().size());
        for (const BoxValue& e : v.asList()) value(e, depth + 1);
        return;
      // Map keys are full values written recursively, so they may be of any kind.
      case Kind::map:
        type(Kind::map);
        u32(v.asMap().size());
        for (const auto& [k, e] : v.asMap()) {
          value(k, depth + 1);
          value(e, depth + 1);
        }
        return;
    }
    throw BoxFormatError("Cannot write a value of kind " + std::to_string(int(v.kind())));
  }

  // The one-byte text length relies on checkKey, which appendWith runs first, having capped the
  // text at 255 bytes.
  void key(const BoxKey& k) {
    if (k.isInteger()) {
      u8(kIntegerKey);
      std::uint8_t b[4];
      storeU32(b, k.intValue());
      raw(b, 4);
    } else {
      u8(kTextKey);
      u8(std::uint8_t(k.textValue().size()));
      raw(k.textValue().data(), k.textValue().size());
    }
  }

  // Fills in the length and appends the checksum.
  void finish() {
    // The length counts the whole frame, placeholder and checksum included. Example: placeholder 4
    // + integer key 5 + null 1 = 10 bytes, so the stored length is 14.
    const std::size_t length = out_.size() - start_ + 4;
    storeU32(out_.data() + start_, std::uint32_t(length));
    const std::uint32_t crc = crc32(out_.data() + start_, length - 4);
    std::uint8_t b[4];
    storeU32(b, crc);
    out_.insert(out_.end(), b, b + 4);
  }

 private:
  [[noreturn]] void tooLarge() const {
    throw BoxFormatError("Cannot write a frame longer than " + std::to_string(limit_) + " bytes");
  }

  std::vector<std::uint8_t>& out_;
  std::size_t start_;
  std::uint64_t limit_;
};

// The key is checked before any byte is written. A null value writes no value bytes, which
// readFrame reads back as a deletion.
template <typename V, typename Encode>
void appendWith(std::vector<std::uint8_t>& out, const BoxKey& key, const V* value,
                std::uint64_t limit, Encode encode) {
  BoxFile::checkKey(key);
  const std::size_t start = out.size();
  try {
    FrameWriter w(out, limit);
    // Keeps the place of the length, which finish overwrites once the size is known.
    const std::uint8_t placeholder[4] = {0, 0, 0, 0};
    w.raw(placeholder, 4);
    w.key(key);
    if (value != nullptr) encode(w, *value);
    w.finish();
  } catch (...) {
    out.resize(start);
    throw;
  }
}

// Decodes within [pos, end) of a frame whose checksum has passed. Every read checks the bytes
// left, so bad content throws BoxFormatError.
class FrameReader {
 public:
  FrameReader(const std::uint8_t* data, std::size_t pos, std::size_t end)
      : p_(data), pos_(pos), end_(end) {}

  std::size_t remaining() const { return end_ - pos_; }

  std::uint8_t u8() {
    need(1);
    return p_[pos_++];
  }
  std::uint32_t u32() {
    need(4);
    const std::uint32_t v = loadU32(p_ + pos_);
    pos_ += 4;
    return v;
  }
  double f64() {
    need(8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p_[pos_ + i];
    pos_ += 8;
    return std::bit_cast<double>(bits);
  }
  // Uses the writer's range. A stored real outside it, NaN included, is refused before the cast.
  std::int64_t intPayload() {
    const double d = f64();
    if (!(d >= kIntLow && d < kIntHigh)) throw BoxFormatError("Stored integer is out of range");
    return static_cast<std::int64_t>(d);
  }
  // n is checked before the copy, so an oversized length throws before any allocation.
  std::string text(std::size_t n) {
    need(n);
    std::string s(reinterpret_cast<const char*>(p_ + pos_), n);
    pos_ += n;
    if (!foundation::utf8::isValid(s)) throw BoxFormatError("Stored text is not valid UTF-8");
    return s;
  }
  // A count read from the frame must fit in what is left of it.
  std::size_t count(std::size_t minBytesEach) {
    const std::uint32_t n = u32();
    // Bounds a count before any container is sized from it. Example: with 10 bytes left and 8
    // bytes per int, 10 / 8 = 1, so a stored count of 2 throws.
    if (n > remaining() / minBytesEach) throw BoxFormatError("Stored count exceeds its frame");
    return n;
  }

  // Mirrors FrameWriter::value and raises the depth by one per level. A type byte outside Kind,
  // such as 12, throws.
  BoxValue value(int depth) {
    if (depth > BoxFile::kMaxNesting) throw BoxFormatError("Stored value is nested too deeply");
    const std::uint8_t t = u8();
    switch (t) {
      case std::uint8_t(Kind::null):
        return BoxValue();
      case std::uint8_t(Kind::integer):
        return BoxValue::integer(intPayload());
      case std::uint8_t(Kind::real):
        return BoxValue::real(f64());
      case std::uint8_t(Kind::boolean):
        return BoxValue::boolean(u8() != 0);
      case std::uint8_t(Kind::text):
        return BoxValue::text(text(u32()));
      case std::uint8_t(Kind::bytes): {
        const std::size_t n = count(1);
        BoxValue::Bytes b(p_ + pos_, p_ + pos_ + n);
        pos_ += n;
        return BoxValue::bytes(std::move(b));
      }
      case std::uint8_t(Kind::intList):
      case std::uint8_t(Kind::intSet): {
        BoxValue::IntList l(count(8));
        for (auto& i : l) i = intPayload();
        return BoxValue::intList(std::move(l), t == std::uint8_t(Kind::intSet));
      }
      case std::uint8_t(Kind::realList):
      case std::uint8_t(Kind::realSet): {
        BoxValue::RealList l(count(8));
        for (auto& d : l) d = f64();
        return BoxValue::realList(std::move(l), t == std::uint8_t(Kind::realSet));
      }
      case std::uint8_t(Kind::boolList): {
        BoxValue::BoolList l(count(1));
        for (std::size_t i = 0; i < l.size(); ++i) l[i] = u8() != 0;
        return BoxValue::boolList(std::move(l));
      }
      case std::uint8_t(Kind::textList):
      case std::uint8_t(Kind::textSet): {
        BoxValue::TextList l(count(4));
        for (auto& s : l) s = text(u32());
        return BoxValue::textList(std::move(l), t == std::uint8_t(Kind::textSet));
      }
      case std::uint8_t(Kind::list):
      case std::uint8_t(Kind::set): {
        // Each element needs at least its type byte, so reserve gets at most one slot per byte
        // left.
        const std::size_t n = count(1);
        BoxValue::List l;
        l.reserve(n);
        for (std::size_t i = 0; i < n; ++i) l.push_back(value(depth + 1));
        return BoxValue::list(std::move(l), t == std::uint8_t(Kind::set));
      }
      case std::uint8_t(Kind::map): {
        // Each entry needs at least two type bytes, one for its key and one for its value.
        const std::size_t n = count(2);
        BoxValue::Map m;
        m.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          // The key is read into its own variable so that it is decoded before the value; the
          // evaluation order inside a single call's arguments is unspecified.
          BoxValue k = value(depth + 1);
          m.emplace_back(std::move(k), value(depth + 1));
        }
        return BoxValue::map(std::move(m));
      }
      default:
        throw BoxFormatError("Stored value has the unsupported type " + std::to_string(t));
    }
  }

 private:
  void need(std::size_t n) const {
    if (remaining() < n) throw BoxFormatError("Stored value runs past the end of its frame");
  }

  const std::uint8_t* p_;
  std::size_t pos_;
  std::size_t end_;
};

}  // namespace

// Integer keys always pass. Text keys must fit the one-byte length and be valid UTF-8, as the
// reader requires.
void BoxFile::checkKey(const BoxKey& key) {
  if (key.isInteger()) return;
  if (key.textValue().size() > kMaxTextKeyBytes)
    throw BoxFormatError("Cannot write a key longer than 255 bytes");
  if (!foundation::utf8::isValid(key.textValue()))
    throw BoxFormatError("Cannot write a key that is not valid UTF-8");
}

namespace {

// A type byte and a 4-byte count or length before what follows.
constexpr std::uint64_t kHeaded = 5;

// Matches FrameWriter::json: 1 byte for null, 2 for a boolean, 9 for any number, and kHeaded plus
// the bytes for a string. Each object member adds a text key header and its bytes. Example:
// {"a":1} is 5 + (5 + 1 + 9) = 20.
std::uint64_t lengthOf(const Json& j, int depth) {
  if (depth > BoxFile::kMaxNesting) throw BoxFormatError("Cannot write a value nested this deep");
  switch (j.type()) {
    case Json::value_t::null:
      return 1;
    case Json::value_t::boolean:
      return 2;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return 9;
    case Json::value_t::string:
      return kHeaded + j.get_ref<const std::string&>().size();
    case Json::value_t::array: {
      std::uint64_t n = kHeaded;
      for (const Json& e : j) n += lengthOf(e, depth + 1);
      return n;
    }
    case Json::value_t::object: {
      std::uint64_t n = kHeaded;
      for (auto it = j.begin(); it != j.end(); ++it)
        n += kHeaded + it.key().size() + lengthOf(it.value(), depth + 1);
      return n;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  throw BoxFormatError("Cannot write a value of this kind");
}

}  // namespace

std::uint64_t BoxFile::valueLength(const Json& value) { return lengthOf(value, 0); }

std::uint64_t BoxFile::frameLength(const BoxKey& key, const Json& value) {
  // Length, key kind, the key, the value, the checksum.
  const std::uint64_t keyBytes = key.isInteger() ? 4 : 1 + key.textValue().size();
  // Example: text key "ab" with a null value gives 4 + 1 + 3 + 1 + 4 = 13 bytes.
  return 4 + 1 + keyBytes + valueLength(value) + 4;
}

void BoxFile::appendFrame(std::vector<std::uint8_t>& out, const BoxKey& key, const Json* value,
                          std::uint64_t maxFrameLength) {
  appendWith(out, key, value, maxFrameLength, [](FrameWriter& w, const Json& v) { w.json(v, 0); });
}

void BoxFile::appendFrame(std::vector<std::uint8_t>& out, const BoxKey& key, const BoxValue* value,
                          std::uint64_t maxFrameLength) {
  appendWith(out, key, value, maxFrameLength,
             [](FrameWriter& w, const BoxValue& v) { w.value(v, 0); });
}

// Only the bounds and checksum steps report rejected; any later decoding problem throws instead.
BoxFile::ReadResult BoxFile::readFrame(const std::uint8_t* data, std::size_t size,
                                       std::size_t offset) {
  // An offset at or past size counts as no bytes left, so it reads as end.
  const std::size_t left = offset < size ? size - offset : 0;
  if (left == 0) return {Status::end, std::nullopt};
  if (left < 4) return {Status::rejected, std::nullopt};
  const std::uint32_t length = loadU32(data + offset);
  // The smallest frame is 8 bytes, the length field plus the checksum. A length beyond the bytes
  // left, as in a frame cut short, is rejected.
  if (length < 8 || length > left) return {Status::rejected, std::nullopt};
  const std::uint32_t stored = loadU32(data + offset + length - 4);
  if (crc32(data + offset, length - 4) != stored) return {Status::rejected, std::nullopt};

  FrameReader r(data, offset + 4, offset + length - 4);
  const std::uint8_t keyKind = r.u8();
  std::optional<BoxKey> key;
  if (keyKind == kIntegerKey) {
    key = BoxKey::integer(r.u32());
  } else if (keyKind == kTextKey) {
    // The one-byte length limits a text key to 255 bytes.
    const std::uint8_t n = r.u8();
    key = BoxKey::text(r.text(n));
  } else {
    throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
  }
  std::optional<BoxValue> value;
  // Bytes left after the key mean a value; none means a deletion.
  if (r.remaining() > 0) value = r.value(0);
  // The caller reaches the next frame at offset + length.
  return {Status::frame, Frame{std::move(*key), std::move(value), length}};
}

}  // namespace corvane
