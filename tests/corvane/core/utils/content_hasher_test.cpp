/*
 * Pins down how ContentHasher turns a list of parts into a SHA-256 hex digest. Each part is
 * rendered to text and followed by '|': an absent part or a JSON null becomes '<null>', strings go
 * through normalizeString, bytes become Base64, and JSON objects go through stableJson with sorted
 * keys. The golden vectors fix the digests themselves. The other tests compare hashOfParts with
 * hashString or hashBytes of a joined text built by hand, so they check the joining and the
 * handling of long inputs. normalizeString and stableJson are also checked on their own.
 */
#include "corvane/core/utils/content_hasher.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

namespace corvane {
namespace {

using foundation::Json;
using Bytes = ContentPart::Bytes;

// Expected digests were worked out from the joining rules and computed apart
// from this code (printf '<joined text>' | sha256sum).
struct Vector {
  // Printed together with the joined text when a digest differs.
  const char* name;
  std::vector<ContentPart> parts;
  const char* joined;  // what the parts join to, for the reader
  // Lowercase hex SHA-256 of the joined text.
  const char* hash;
};

TEST(ContentHasher, GoldenVectors) {
  const Json map = Json::parse(R"({"b":1,"\uff5e":true,"a":"x  y","\ud83d\ude00":null})");
  // Keys 'k  k' and 'k\tk' keep their white space and sort by it (tab before space), while the
  // string 'a\tb' inside the array is normalised; the inner map's keys are sorted too.
  const Json nested = Json::parse(R"({"y":{"b":2,"a":1},"k  k":"v","k\tk":[1,"a\tb"]})");
  const std::vector<Vector> vectors = {
      {"worked example",
       {"text", "abc", std::nullopt},
       "text|abc|<null>|",
       "55cc594b1664fed291d657359a513cad0aca286d014ecebd7a2b5f66f7f044f9"},
      {"url type",
       {"url", "abc", std::nullopt},
       "url|abc|<null>|",
       "fea7f5cc1da0d1abb4e46502692ebdc25275e4327e1919b60a53452312b3a8af"},
      {"image bytes",
       {"image", std::nullopt, std::nullopt, Bytes{1, 2, 3}},
       "image|<null>|<null>|AQID|",
       "ba7db31a0c3676feb2785b1af81ba1d58fdd578c5866b58717b6eee9009d9029"},
      {"file path",
       {"file", "/home/u/a b.txt", std::nullopt, "/home/u/a b.txt"},
       "file|/home/u/a b.txt|<null>|/home/u/a b.txt|",
       "86667232d349d7b683e5d0f5f986e6d2c028af21766f335cc1e522daf1b60db2"},
      {"empty text",
       {"text", "", std::nullopt},
       "text||<null>|",
       "5a6e4509b51b43d4bfe799c9ce5a211cda8ef21ac5fd6ff38c64943eb3fa48f9"},
      {"absent text",
       {"text", std::nullopt, std::nullopt},
       "text|<null>|<null>|",
       "77b4c6b8cc3f1b379431fed081910e9d9dc46bed951b56a089d037703beb971a"},
      {"inner blank",
       {"text", "a b", std::nullopt},
       "text|a b|<null>|",
       "0b05b9e3222987d5677e0a684225b56f0450ee3d7541ae32e8fd1c0630c55fdb"},
      {"no blank",
       {"text", "ab", std::nullopt},
       "text|ab|<null>|",
       "48853e68824600a95ebbe578ff72a81b12edb9aabd9fb9950009f3ba4d66823d"},
      {"line endings",
       {"text", "\r\nline1\r\n\r\n\tline2\n", std::nullopt},
       "text|line1 line2|<null>|",
       "7a7011206c1912cce482a46368472c1465be2a1ac9a492de5c3c8168d35e6f85"},
      {"U+0085 inside",
       {"text", "a\u0085b", std::nullopt},
       "text|a\u0085b|<null>|",
       "07b376c8061e9f79c66ba1dde468f730d10c2eb05e92e069aa667497862b63bd"},
      {"U+0085 between blanks",
       {"text", "a  \u0085\tb", std::nullopt},
       "text|a \u0085 b|<null>|",
       "715de649d198508c1f5e7b337415bd839cbc121ed5889df103081e81403d3ee2"},
      {"map keys in UTF-16 order",
       {"text", map},
       "text|{\"a\":\"x y\",\"b\":1,\"\U0001F600\":null,\"\uFF5E\":true}|",
       "0cfbffb4eeeeb55a4f0b77df192e898290806d91cee9f96baf2aaab96df01887"},
      {"nested map, keys kept raw",
       {"text", nested},
       R"(text|{"k\tk":[1,"a b"],"k k":"v","y":{"a":1,"b":2}}|)",
       "94260ce8348f67648a0b0b1a44e8704d0ea8cd27df7fbfd395970c01ad7b3f13"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(ContentHasher::hashOfParts(v.parts), v.hash) << v.name << ": " << v.joined;
  }
}

TEST(ContentHasher, WhiteSpaceVariantsHashAlike) {
  // Hashes the three parts 'text', the given text and an absent part, so only the normalisation of
  // the middle one varies between calls.
  const auto hash = [](const char* text) {
    return ContentHasher::hashOfParts({"text", text, std::nullopt});
  };
  const std::string abc = hash("abc");
  for (const char* variant :
       {"  abc  ", "abc\n", "\u0085abc\u0085", "\u00A0\uFEFFabc\u3000", " \u0085 abc\t\u2028"}) {
    EXPECT_EQ(hash(variant), abc) << variant;
  }
  const std::string ab = hash("a b");
  // Any run of these blanks between letters becomes one plain space.
  for (const char* variant : {"a  b", "a\tb", "a\r\nb", "a\u00A0b", "a\u2000\u200Ab", "a\uFEFFb"}) {
    EXPECT_EQ(hash(variant), ab) << variant;
  }
  // Dropping the blank altogether gives a different text and so a different digest.
  EXPECT_NE(hash("ab"), ab);
  // U+0085 between two letters is kept as it is rather than turned into a space, unlike at the
  // ends above.
  EXPECT_NE(hash("a\u0085b"), ab);
}

TEST(ContentHasher, NullMarkerTextHashesLikeAbsentPart) {
  // The marker text '<null>' joins to the same text as an absent part, so the two cannot be told
  // apart by the digest.
  EXPECT_EQ(ContentHasher::hashOfParts({"text", "<null>", std::nullopt}),
            ContentHasher::hashOfParts({"text", std::nullopt, std::nullopt}));
  // A JSON null is rendered as the same marker.
  EXPECT_EQ(ContentHasher::hashOfParts({"text", Json(), std::nullopt}),
            ContentHasher::hashOfParts({"text", std::nullopt, std::nullopt}));
}

TEST(ContentHasher, Base64OfBytes) {
  // Padding and the "/" of the alphabet.
  EXPECT_EQ(ContentHasher::hashOfParts({"image", Bytes{0xFF, 0x00}}),
            ContentHasher::hashString("image|/wA=|"));
  // Empty bytes give an empty field, not the '<null>' marker.
  EXPECT_EQ(ContentHasher::hashOfParts({"image", Bytes{}}), ContentHasher::hashString("image||"));
  // Large images are encoded in pieces; the pieces must join seamlessly.
  QByteArray big(3 * 1024 * 1024 + 2, '\0');
  // i * 7 truncated to char cycles through all 256 byte values.
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const Bytes bytes(big.begin(), big.end());
  EXPECT_EQ(ContentHasher::hashOfParts({"image", bytes}),
            ContentHasher::hashString("image|" + big.toBase64().toStdString() + "|"));
}

// Long texts are normalised and hashed in spans and blocks: the digest must
// be the one of the whole normalised text, wherever white space, U+0085,
// malformed bytes and block ends fall.
TEST(ContentHasher, LongTextsHashAsTheirWholeNormalisedText) {
  // '\xC3' is a lone UTF-8 lead byte, malformed unless a continuation byte follows; U+0085 lands
  // beside blanks and words at random.
  const char* const pieces[] = {"word",   " ",      "  ",     "\n",        "\r\n", "\t",
                                "\u0085", "\u00A0", "\uFEFF", "caf\u00E9", "\xC3", "x"};
  // A fixed-seed linear congruential generator, so the same text is built on every run.
  std::uint32_t state = 12345;
  // Starts with U+0085 and a blank so leading trimming is exercised on a long input.
  std::string text = "\u0085 ";
  while (text.size() < 300000) {
    state = state * 1103515245u + 12345u;
    text += pieces[(state >> 16) % std::size(pieces)];
  }
  // Trailing blanks and U+0085 that normalisation must drop at the very end.
  text += " \u0085\u0085 ";
  auto digestOf = [](const std::string& s) {
    // hashBytes hashes the raw bytes with no normalisation, giving the reference digest.
    return ContentHasher::hashBytes(Bytes(s.begin(), s.end()));
  };
  const std::string normalized = ContentHasher::normalizeString(text);
  // hashString normalises its input before hashing.
  EXPECT_EQ(ContentHasher::hashString(text), digestOf(normalized));
  EXPECT_EQ(ContentHasher::hashOfParts({"text", text, std::nullopt}),
            digestOf("text|" + normalized + "|<null>|"));
}

// With enough text the digest runs beside the normaliser; pieces the hasher makes itself
// (Base64 blocks, held U+0085 runs, JSON text) must reach it intact all the same.
TEST(ContentHasher, PipelinedPartsKeepEveryPieceTheHasherMakes) {
  // 300000 characters, enough text for the digest to run beside the normaliser.
  const std::string text(300000, 'a');
  std::string nels;
  // 5000 U+0085 in a row between 'x' and 'y' form a run the normaliser holds back; since letters
  // surround it, every one must reach the digest.
  for (int i = 0; i < 5000; ++i) nels += "\u0085";
  const std::string withRun = "x" + nels + "y";
  QByteArray big(200000, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13);
  const Bytes bytes(big.begin(), big.end());
  const Json map = {{"k", std::string(10000, 'b')}};
  // The expected text is joined by hand and hashed with hashBytes, so nothing in it is normalised
  // a second time.
  const std::string expected = "text|" + text + "|" + big.toBase64().toStdString() + "|" + withRun +
                               "|" + ContentHasher::stableJson(map) + "|";
  EXPECT_EQ(ContentHasher::hashOfParts({"text", text, bytes, withRun, map}),
            ContentHasher::hashBytes(Bytes(expected.begin(), expected.end())));
}

TEST(ContentHasher, OtherJsonValuesUseTheirTextForm) {
  // Numbers and booleans use their text form, and a JSON string is normalised like a plain one.
  EXPECT_EQ(ContentHasher::hashOfParts({Json(5), Json(true), Json("  x ")}),
            ContentHasher::hashString("5|true|x|"));
  // A list of integers counts as byte values.
  EXPECT_EQ(ContentHasher::hashOfParts({Json::parse("[1,2,3]")}),
            ContentHasher::hashString("AQID|"));
  // A list that is not all integers is printed as items separated by ', ', with strings unquoted.
  EXPECT_EQ(ContentHasher::hashOfParts({Json::parse(R"([1,"a"])")}),
            ContentHasher::hashString("[1, a]|"));
  // 256 does not fit in a byte, so hashOfParts throws instead of encoding.
  EXPECT_THROW(ContentHasher::hashOfParts({Json::parse("[1,256]")}), std::invalid_argument);
}

TEST(ContentHasher, HashStringAndBytes) {
  // Surrounding blanks are trimmed before hashing.
  EXPECT_EQ(ContentHasher::hashString(" abc\n"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(ContentHasher::hashBytes({1, 2, 3}),
            "039058c6f2c0cb492c533b0a4d14ef77cc0f78abccced5287d84a1a2011cfb81");
}

TEST(ContentHasher, NormalizeString) {
  // \v, \f, U+1680, U+205F, U+202F and U+2029 count as blanks; U+0085 is dropped only at an end or
  // beside blanks; malformed bytes are copied unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {" \t\n", ""},
      {"\u0085", ""},
      {"  abc  ", "abc"},
      {"a \t\r\n\v\f b", "a b"},
      {"\uFEFFa\u1680\u205F\u202Fb\u2029", "a b"},
      {"a\u0085\u0085b", "a\u0085\u0085b"},
      {"a\u0085 ", "a"},
      {" \u0085 a", "a"},
      {"caf\u00E9  \U0001F600", "caf\u00E9 \U0001F600"},
      {"\xFF a  \xC3", "\xFF a \xC3"},  // malformed bytes pass through
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(ContentHasher::normalizeString(input), expected) << input;
  }
}

TEST(ContentHasher, StableJsonLiterals) {
  const Json map = Json::parse(R"({"q":" say \"hi\"\t\\ \u0001 / \u00e9 ","n":[1.5,null,false]})");
  EXPECT_EQ(ContentHasher::stableJson(map), R"({"n":[1.5,null,false],"q":"say \"hi\" \\ \u0001 / )"
                                            "\u00e9\"}");
  // A newline in a key is escaped but not normalised away.
  EXPECT_EQ(ContentHasher::stableJson(Json::parse(R"({"a\nb":1})")), R"({"a\nb":1})");
  // Outside hashOfParts a JSON null is the literal null, not the '<null>' marker.
  EXPECT_EQ(ContentHasher::valueToStableJson(Json()), "null");
  EXPECT_EQ(ContentHasher::stableJson(Json::object()), "{}");
}

}  // namespace
}  // namespace corvane
