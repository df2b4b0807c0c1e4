/*
 * Tests the standard message codec against a table of hand-derived golden bytes in both
 * directions, then checks input only the wire produces, full round trips, truncation, malformed
 * and non-UTF-8 input, the nesting depth limit, and random byte damage. The golden table is shared
 * by two tests: each entry's bytes must encode from and decode to its value, and each proper
 * prefix of those bytes must throw CodecException.
 */
#include "engine/codec/standard_message_codec.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "engine/codec/codec_errors.h"
#include "tests/engine/engine_test_support.h"

namespace engine {
namespace {

// One shared instance serves every test here.
const StandardMessageCodec& codec() { return StandardMessageCodec::instance(); }

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// One golden case; name labels failures through SCOPED_TRACE.
struct Golden {
  const char* name;
  EncodableValue value;
  QByteArray bytes;
};

// Worked out by hand from the wire rules.
std::vector<Golden> goldens() {
  // Sizes and counts below 254 take one byte; 254 is followed by a two-byte little-endian size and
  // 255 by a four-byte one. So 300 = 0x012c becomes "fe 2c 01" and 70000 = 0x011170 becomes "ff 70
  // 11 01 00". An int64 that fits in 32 bits narrows to the int32 tag 03.
  const QByteArray x300 = QByteArray(300, 'x');
  // Alignment counts from the start of the whole message. A top-level float64 has its tag at
  // offset 0, seven zero bytes, then the value at 8. In the list case the double's tag sits at
  // offset 5, so offsets 6 and 7 are padding and the value starts at 8. For the int32 list after
  // "ab", the count sits at offset 7 and the values start at 8 with no padding. An empty int32
  // list still pads to offset 4.
  return {
      {"null", EncodableValue(), hex("00")},
      {"true", true, hex("01")},
      {"false", false, hex("02")},
      {"int32", -2, hex("03 fe ff ff ff")},
      {"int32 min", std::numeric_limits<std::int32_t>::min(), hex("03 00 00 00 80")},
      {"int64 narrowed", std::int64_t{7}, hex("03 07 00 00 00")},
      {"int64", std::int64_t{0x0102030405060708}, hex("04 08 07 06 05 04 03 02 01")},
      {"int64 past int32", std::int64_t{2147483648}, hex("04 00 00 00 80 00 00 00 00")},
      {"float64 aligned to 8", 1.5, hex("06 00 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f")},
      {"string", "h\xc3\xa9", hex("07 03 68 c3 a9")},
      {"string of 253", repeat('a', 253), hex("07 fd") + QByteArray(253, 'a')},
      {"string of 300", repeat('x', 300), hex("07 fe 2c 01") + x300},
      {"uint8 list", std::vector<std::uint8_t>{1, 2, 255}, hex("08 03 01 02 ff")},
      {"uint8 list of 70000", std::vector<std::uint8_t>(70000, 9),
       hex("08 ff 70 11 01 00") + QByteArray(70000, '\x09')},
      {"int32 list", std::vector<std::int32_t>{1, -1}, hex("09 02 00 00 01 00 00 00 ff ff ff ff")},
      {"empty int32 list still aligns", std::vector<std::int32_t>{}, hex("09 00 00 00")},
      {"int64 list", std::vector<std::int64_t>{-2},
       hex("0a 01 00 00 00 00 00 00 fe ff ff ff ff ff ff ff")},
      {"float32 list", std::vector<float>{1.0f, -2.0f}, hex("0e 02 00 00 00 00 80 3f 00 00 00 c0")},
      {"float64 list", std::vector<double>{1.0},
       hex("0b 01 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f")},
      {"float64 after a string in a list", EncodableList{"a", 1.5},
       hex("0c 02 07 01 61 06 00 00 00 00 00 00 00 00 f8 3f")},
      {"int32 list after a string in a list", EncodableList{"ab", std::vector<std::int32_t>{3}},
       hex("0c 02 07 02 61 62 09 01 03 00 00 00")},
      {"nested maps in insertion order",
       EncodableMap{{"b", EncodableMap{{"c", nullptr}}}, {1, EncodableList{true}}},
       hex("0d 02 07 01 62 0d 01 07 01 63 00 03 01 00 00 00 0c 01 01")},
  };
}

// Bytes are compared as hex text so a mismatch prints readable bytes.
TEST(StandardMessageCodec, EncodesAndDecodesGoldenBytes) {
  for (const Golden& g : goldens()) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(toHex(codec().encodeMessage(g.value)), toHex(g.bytes));
    EXPECT_EQ(codec().decodeMessage(g.bytes), g.value);
  }
}

TEST(StandardMessageCodec, DecodesWhatOnlyTheWireHas) {
  // A large int arrives as its decimal text.
  EXPECT_EQ(codec().decodeMessage(hex("05 03 31 32 33")), EncodableValue("123"));
  // A repeated map key: the later value wins, at the first key's place.
  const EncodableValue m =
      codec().decodeMessage(hex("0d 03 07 01 61 03 01 00 00 00 00 00 07 01 61 03 02 00 00 00"));
  ASSERT_EQ(m.asMap().size(), 2u);
  EXPECT_EQ(m.asMap().entries()[0].first, EncodableValue("a"));
  EXPECT_EQ(m.asMap().entries()[0].second, EncodableValue(2));
  // Size prefixes need not be minimal; an absent or empty message is null.
  EXPECT_EQ(codec().decodeMessage(hex("07 fe 01 00 61")), EncodableValue("a"));
  EXPECT_TRUE(codec().decodeMessage(std::nullopt).isNull());
  EXPECT_TRUE(codec().decodeMessage(QByteArray()).isNull());
}

// Covers the extremes: int64 minimum, negative zero, infinity, empty string and bytes, non-string
// map keys, and a 65536-character string, which is past 65535 and so needs the four-byte size
// form.
TEST(StandardMessageCodec, RoundTripsEveryKind) {
  const EncodableValue all = EncodableList{
      nullptr,
      std::numeric_limits<std::int64_t>::min(),
      -0.0,
      std::numeric_limits<double>::infinity(),
      "",
      std::vector<std::uint8_t>{},
      std::vector<float>{0.5f, std::numeric_limits<float>::lowest()},
      std::vector<double>{1e300, -1e-300},
      EncodableMap{{EncodableList{1, 2}, EncodableMap{}}, {2.5, "z"}, {false, EncodableList{}}},
      repeat('q', 65536),
  };
  const QByteArray bytes = codec().encodeMessage(all);
  const EncodableValue back = codec().decodeMessage(bytes);
  EXPECT_EQ(back, all);
  // Re-encoding the decoded value must reproduce the same bytes, so decoding loses nothing the
  // encoder wrote.
  EXPECT_EQ(codec().encodeMessage(back), bytes);

  // NaN never compares equal, so it is checked with isnan rather than through EXPECT_EQ.
  const EncodableValue nan = codec().decodeMessage(codec().encodeMessage(std::nan("")));
  EXPECT_TRUE(std::isnan(nan.asDouble()));
}

TEST(StandardMessageCodec, EveryTruncationThrows) {
  for (const Golden& g : goldens()) {
    SCOPED_TRACE(g.name);
    const int size = static_cast<int>(g.bytes.size());
    // Every length of the small ones; the head and tail of the big ones.
    for (int n = 1; n < size; n = (n < 16 || n >= size - 16) ? n + 1 : size - 16) {
      EXPECT_THROW(codec().decodeMessage(g.bytes.left(n)), CodecException) << "length " << n;
    }
  }
}

// The count and size cases claim far more elements than remain in the buffer, and the UTF-8 cases
// cover bad, overlong, surrogate and cut-off sequences.
TEST(StandardMessageCodec, RefusesMalformedMessages) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"unknown type", hex("0f")},
      {"type 255", hex("ff")},
      {"trailing bytes", hex("00 00")},
      {"list count past the end", hex("0c ff ff ff ff ff 00")},
      {"map count past the end", hex("0d fe ff ff 00 00")},
      {"string size past the end", hex("07 ff ff ff ff ff 61")},
      {"int32 list count past the end", hex("09 ff ff ff ff 3f 00 00 00 00 00 00")},
      {"float64 list count past the end", hex("0b fe 02 00 00 00 00 00 00 00 00 00 00 00 00 00")},
      {"invalid utf-8", hex("07 01 ff")},
      {"overlong utf-8", hex("07 02 c0 80")},
      {"utf-8 surrogate", hex("07 03 ed a0 80")},
      {"truncated utf-8 sequence", hex("07 02 61 c3")},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(codec().decodeMessage(c.bytes), CodecException) << c.name;
  }
}

TEST(StandardMessageCodec, LimitsNestingDepth) {
  // Builds depth nested one-element lists ("0c 01") around a final null.
  auto nested = [](int depth) {
    QByteArray bytes;
    for (int i = 0; i < depth; ++i) bytes += hex("0c 01");
    return bytes + hex("00");
  };
  EXPECT_NO_THROW(codec().decodeMessage(nested(StandardMessageCodec::kMaxDepth)));
  EXPECT_THROW(codec().decodeMessage(nested(StandardMessageCodec::kMaxDepth + 1)), CodecException);

  EncodableValue deep;
  // The loop runs kMaxDepth + 1 times, making the value one list deeper than the decoder accepts,
  // so encoding must also refuse it.
  for (int i = 0; i <= StandardMessageCodec::kMaxDepth; ++i) deep = EncodableList{deep};
  EXPECT_THROW(codec().encodeMessage(deep), CodecException);
}

TEST(StandardMessageCodec, RefusesToEncodeTextThatIsNotUtf8) {
  // A lone 0xff byte is not valid UTF-8.
  EXPECT_THROW(codec().encodeMessage("\xff"), CodecException);
}

// Damaged input either decodes or throws CodecException; the sanitizers catch the rest.
TEST(StandardMessageCodec, SurvivesRandomDamage) {
  // A fixed seed makes every run apply the same edits.
  std::mt19937 rng(20240601);
  const QByteArray base = codec().encodeMessage(EncodableMap{
      {"list", EncodableList{1, std::int64_t{1} << 40, 2.5, "text"}},
      {"ints", std::vector<std::int32_t>{1, 2, 3}},
      {"bytes", std::vector<std::uint8_t>{9, 8}},
      {"nested", EncodableMap{{"f", std::vector<float>{1.0f}}}},
  });
  for (int i = 0; i < 3000; ++i) {
    QByteArray damaged = base;
    // Each trial overwrites one to four random positions with random bytes, so the size prefixes
    // and tags get corrupted as well as the payload.
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      damaged[static_cast<int>(rng() % static_cast<unsigned>(damaged.size()))] =
          static_cast<char>(rng() % 256);
    }
    // Only CodecException is swallowed; any other exception escapes and fails the test.
    try {
      codec().decodeMessage(damaged);
    } catch (const CodecException&) {
    }
  }
}

}  // namespace
}  // namespace engine
