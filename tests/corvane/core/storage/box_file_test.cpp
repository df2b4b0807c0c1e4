/*
 * Tests the BoxFile frame encoder and decoder. A frame is a 4-byte little-endian length that
 * counts the whole frame, then a key-and-value body, then a 4-byte little-endian CRC-32 over every
 * earlier byte, as `frameOf` builds it. Golden cases compare `appendFrame` output with expected
 * hex and decode it back. Further tests check that `frameLength` and `valueLength` match what is
 * written, and that `readFrame` returns `end` or `rejected` for damaged input. Bodies that pass
 * the checksum but cannot be decoded must throw BoxFormatError, and `appendFrame` must refuse
 * unreadable values and leave the buffer unchanged.
 */
#include "corvane/core/storage/box_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "corvane/core/storage/crc32.h"

namespace corvane {
namespace {

using foundation::Json;
using Bytes = std::vector<std::uint8_t>;

// Reads pairs of hex digits; because of the `i + 1 < size` bound, a trailing odd digit is silently
// dropped.
Bytes fromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Wraps a key-and-value body into a frame with a correct length and checksum.
Bytes frameOf(const Bytes& body) {
  Bytes f(4);
  // The length counts its own 4 bytes, the body and the 4 checksum bytes, so a 3-byte body gives
  // 11.
  const std::uint32_t n = std::uint32_t(body.size() + 8);
  // Little-endian: the least significant byte comes first.
  for (int i = 0; i < 4; ++i) f[i] = std::uint8_t(n >> (8 * i));
  f.insert(f.end(), body.begin(), body.end());
  // The checksum also covers the length bytes, not only the body.
  const std::uint32_t crc = crc32(f.data(), f.size());
  for (int i = 0; i < 4; ++i) f.push_back(std::uint8_t(crc >> (8 * i)));
  return f;
}

// Decodes a single frame starting at `offset`; the default 0 reads the first frame.
BoxFile::ReadResult readOne(const Bytes& data, std::size_t offset = 0) {
  return BoxFile::readFrame(data.data(), data.size(), offset);
}

// Expected bytes worked out by hand from the format table; the checksums are
// zlib's crc32 of everything before them.
TEST(BoxFile, GoldenFrames) {
  // One map holding every JSON kind: text, integer, real, bool, null and a nested array.
  const Json map = Json::parse(R"({"t":"hi","i":42,"r":1.5,"b":true,"n":null,"l":[1,"x"]})");
  struct Case {
    const char* name;
    BoxKey key;
    std::optional<BoxValue> typed;
    std::optional<Json> json;
    bool deletion;
    const char* hex;
  };
  // Each typed-list constructor, used both with and without its second flag, inside one list.
  const BoxValue everyList = BoxValue::list({
      BoxValue::bytes({1, 2}),
      BoxValue::intList({3}),
      BoxValue::realList({0.5}),
      BoxValue::boolList({true, false}),
      BoxValue::textList({"a"}),
      BoxValue::intList({4}, true),
      BoxValue::realList({}, true),
      BoxValue::textList({"b"}, true),
      BoxValue::list({BoxValue()}, true),
  });
  const Case cases[] = {
      {"text key, map of text, int, real, bool, null and a list", BoxKey::text("Cubit"),
       std::nullopt, map, false,
       "68000000010543756269740b060000000401000000740402000000686904010000006901000000000000454"
       "004010000007202000000000000f83f040100000062030104010000006e0004010000006c0a0200000001"
       "000000000000f03f0401000000784fcdc9f9"},
      {"deletion of a text key", BoxKey::text("Cubit"), std::nullopt, std::nullopt, true,
       "0f000000010543756269749fd773e5"},
      {"integer key with a text", BoxKey::integer(7), BoxValue::text("a"), std::nullopt, false,
       "130000000007000000040100000061c0d754fc"},
      {"integer key with the typed lists and sets", BoxKey::integer(1), everyList, std::nullopt,
       false,
       "6600000000010000000a0900000005020000000102060100000000000000000008400701000000000000000"
       "000e03f08020000000100090100000001000000610d0100000000000000000010400e000000000f0100000"
       "00100000062130100000000790cb7a5"},
  };
  // For each case the frame is encoded and compared byte for byte. The golden hex is then decoded
  // on its own, so decoding does not depend on the encoder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    if (c.json) {
      BoxFile::appendFrame(out, c.key, &*c.json);
    } else if (c.typed) {
      BoxFile::appendFrame(out, c.key, &*c.typed);
    } else {
      // A null value pointer writes a deletion frame, which has a key but no value.
      BoxFile::appendFrame(out, c.key, static_cast<const Json*>(nullptr));
    }
    EXPECT_EQ(out, fromHex(c.hex));
    if (c.json) {
      // `frameLength` takes only JSON, so the typed case is not checked here.
      EXPECT_EQ(BoxFile::frameLength(c.key, *c.json), out.size());
    }

    const auto read = readOne(fromHex(c.hex));
    ASSERT_EQ(read.status, BoxFile::Status::frame);
    EXPECT_EQ(read.frame->key, c.key);
    EXPECT_EQ(read.frame->length, out.size());
    // A deletion decodes to a frame whose value is empty.
    EXPECT_EQ(read.frame->value.has_value(), !c.deletion);
    if (c.json) {
      // JSON cases are compared through `toJson` because the decoder returns a typed value.
      EXPECT_EQ(read.frame->value->toJson(), *c.json);
    }
    if (c.typed) {
      EXPECT_EQ(*read.frame->value, *c.typed);
    }
  }
}

// The lengths a holder bounds its writes by are those of the frames written.
TEST(BoxFile, FrameLengthsAreWorkedOutWithoutWriting) {
  // The values cover the empty value, an integer of 2^40, a negative integer, multi-byte UTF-8
  // text including a four-byte character, and an empty map key.
  const Json values[] = {
      Json(),
      Json::object(),
      Json::array(),
      Json(std::uint64_t(1) << 40),
      Json(-3),
      Json("caf\u00e9 \u2014 \U0001F600"),
      Json::parse(R"({"a":{"b":[[],{},[1.25,false,"x"]]},"":null})"),
  };
  for (const BoxKey& key : {BoxKey::text("ClipboardCubit"), BoxKey::integer(3)}) {
    for (const Json& value : values) {
      SCOPED_TRACE(value.dump());
      Bytes out;
      BoxFile::appendFrame(out, key, &value);
      EXPECT_EQ(BoxFile::frameLength(key, value), out.size());
      // `valueLength` leaves out the framing and the key. For "ClipboardCubit", 24 is 8 bytes of
      // length and checksum, plus a kind byte, a length byte and the 14 key characters; an integer
      // key costs 13 in total.
      EXPECT_EQ(BoxFile::valueLength(value), out.size() - (key.isInteger() ? 13 : 24));
    }
  }
}

TEST(BoxFile, DamagedFramesAreRejectedAndEmptyRestEnds) {
  Bytes good;
  const Json v = "x";
  BoxFile::appendFrame(good, BoxKey::text("k"), &v);
  // Guarantees there is a length and a checksum to corrupt below.
  ASSERT_GE(good.size(), 8u);
  // The last checksum byte, flipped (not through back(): g++ 12 at -O3 warns
  // that an empty copy would have no last byte).
  Bytes flipped(good.begin(), good.end() - 1);
  flipped.push_back(std::uint8_t(good[good.size() - 1] ^ 0x01));
  Bytes shortLength = good;
  // 7 is below the 8 bytes a frame needs for its length and checksum alone.
  shortLength[0] = 7;
  Bytes pastEnd = good;
  // Claims one byte more than the buffer holds.
  pastEnd[0] = std::uint8_t(good.size() + 1);
  struct Case {
    const char* name;
    Bytes data;
    BoxFile::Status status;
  };
  // An empty rest is the normal end of the file, not damage; 1 to 3 bytes cannot hold a length and
  // are rejected.
  const Case cases[] = {
      {"no byte left", {}, BoxFile::Status::end},
      {"three bytes left", {1, 2, 3}, BoxFile::Status::rejected},
      {"length below 8", shortLength, BoxFile::Status::rejected},
      {"length past the end", pastEnd, BoxFile::Status::rejected},
      {"checksum mismatch", flipped, BoxFile::Status::rejected},
      {"cut short", Bytes(good.begin(), good.end() - 1), BoxFile::Status::rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readOne(c.data).status, c.status);
  }
}

// Each body is sealed with `frameOf`, so the checksum passes and only decoding can fail.
TEST(BoxFile, ChecksumValidFramesThatCannotBeDecodedThrow) {
  // Raw bytes of a double, because the integer cases are stored as doubles.
  auto f64 = [](double d) {
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
  };
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // A text key: kind 1, length 1, then the byte 'k'.
  const Bytes key = {1, 1, 'k'};
  Bytes deep = key;
  // Builds kMaxNesting + 1 nested one-element lists (type 10, count 1), which is one level past
  // the limit.
  for (int i = 0; i <= BoxFile::kMaxNesting; ++i) deep.insert(deep.end(), {10, 1, 0, 0, 0});
  // A single byte ends the innermost list.
  deep.push_back(0);
  struct Case {
    const char* name;
    Bytes body;
    const char* message;
  };
  // Only the first case pins the error text; the others only need to throw BoxFormatError.
  const Case cases[] = {
      {"key kind 2", {2, 0, 0, 0, 0}, "Unsupported key type. Frame might be corrupted."},
      {"no key kind (length 8)", {}, nullptr},
      {"text key running past the frame", {1, 9, 'a'}, nullptr},
      {"text key not UTF-8", {1, 2, 0xC0, 0xAF}, nullptr},
      {"type 12", cat({key, {12}}), nullptr},
      {"type 16", cat({key, {16}}), nullptr},
      {"type 21 with a 16-bit number", cat({key, {21, 0x2C, 0x01}}), nullptr},
      {"integer stored as NaN", cat({key, {1}, f64(std::nan(""))}), nullptr},
      {"integer stored as 2^63", cat({key, {1}, f64(0x1p63)}), nullptr},
      {"integer list holding infinity",
       cat({key, {6, 1, 0, 0, 0}, f64(std::numeric_limits<double>::infinity())}), nullptr},
      {"text count past the frame", cat({key, {4, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}}), nullptr},
      {"list count past the frame", cat({key, {10, 0xFF, 0xFF, 0xFF, 0xFF, 0}}), nullptr},
      {"map count past the frame", cat({key, {11, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0}}), nullptr},
      {"real list count past the frame", cat({key, {7, 2, 0, 0, 0}, f64(1)}), nullptr},
      {"value with a truncated real", cat({key, {2, 0, 0, 0}}), nullptr},
      {"text value not UTF-8", cat({key, {4, 1, 0, 0, 0, 0xFF}}), nullptr},
      {"nested deeper than the limit", deep, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readOne(frameOf(c.body));
      // Reaching here means the damaged body decoded. Any exception other than BoxFormatError
      // escapes and also fails the test.
      ADD_FAILURE() << "no error";
    } catch (const BoxFormatError& e) {
      if (c.message) {
        EXPECT_EQ(e.message(), c.message);
      }
    }
  }
}

TEST(BoxFile, WritesThatCannotBeReadBackAreRefusedAndLeaveTheBufferAlone) {
  std::string notUtf8 = "a\xFF";
  Json deep = nullptr;
  // Wraps null in kMaxNesting + 1 arrays, one past the nesting limit.
  for (int i = 0; i <= BoxFile::kMaxNesting; ++i) deep = Json::array({deep});
  struct Case {
    const char* name;
    BoxKey key;
    Json value;
    std::uint64_t limit;
  };
  const Case cases[] = {
      {"text key of 256 bytes", BoxKey::text(std::string(256, 'k')), 1, BoxFile::kMaxFrameLength},
      {"key not UTF-8", BoxKey::text(notUtf8), 1, BoxFile::kMaxFrameLength},
      {"text not UTF-8", BoxKey::text("k"), Json{{"a", notUtf8}}, BoxFile::kMaxFrameLength},
      {"map key not UTF-8", BoxKey::text("k"), Json{{notUtf8, 1}}, BoxFile::kMaxFrameLength},
      {"integer that rounds to 2^63", BoxKey::text("k"), std::numeric_limits<std::int64_t>::max(),
       BoxFile::kMaxFrameLength},
      {"unsigned above the 64-bit integers", BoxKey::text("k"),
       std::numeric_limits<std::uint64_t>::max(), BoxFile::kMaxFrameLength},
      {"binary", BoxKey::text("k"), Json::binary({1, 2}), BoxFile::kMaxFrameLength},
      {"nested deeper than the limit", BoxKey::text("k"), deep, BoxFile::kMaxFrameLength},
      {"frame over the length limit", BoxKey::text("k"), std::string(100, 'x'), 100},
  };
  const Json first = "kept";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    // A valid frame is written first, so a refused append that left any partial bytes would change
    // the buffer.
    BoxFile::appendFrame(out, BoxKey::text("a"), &first);
    const Bytes before = out;
    EXPECT_THROW(BoxFile::appendFrame(out, c.key, &c.value, c.limit), BoxFormatError);
    EXPECT_EQ(out, before);
  }

  // The limits themselves are allowed.
  Bytes out;
  const Json v = std::numeric_limits<std::int64_t>::min();
  BoxFile::appendFrame(out, BoxKey::text(std::string(255, 'k')), &v);
  const Json text = std::string(100 - 8 - 3 - 5, 'x');
  Bytes exact;
  BoxFile::appendFrame(exact, BoxKey::text("k"), &text, 100);
  EXPECT_EQ(exact.size(), 100u);
}

}  // namespace
}  // namespace corvane
