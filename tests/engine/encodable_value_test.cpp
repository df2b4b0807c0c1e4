/*
 * Checks how EncodableValue handles equality, hashing and typed access, and how EncodableMap
 * orders its keys and keeps them unique. Values are built inline and compared with EXPECT_EQ,
 * whose failures print through PrintTo from engine_test_support.h.
 */
#include "engine/codec/encodable_value.h"

#include <gtest/gtest.h>

#include "engine/codec/codec_errors.h"
#include "tests/engine/engine_test_support.h"

namespace engine {
namespace {

TEST(EncodableValue, IntsCompareAndHashByValueWhateverTheWidth) {
  EXPECT_EQ(EncodableValue(5), EncodableValue(std::int64_t{5}));
  EXPECT_EQ(EncodableValue(5).hash(), EncodableValue(std::int64_t{5}).hash());
  // An int and a double of equal magnitude differ, so equality across types holds only between
  // integer widths.
  EXPECT_NE(EncodableValue(5), EncodableValue(5.0));
  // Positive and negative zero must hash alike.
  EXPECT_EQ(EncodableValue(0.0).hash(), EncodableValue(-0.0).hash());
  // 1 << 40 does not fit in 32 bits, so toInt64 has to keep the full value.
  EXPECT_EQ(EncodableValue(std::int64_t{1} << 40).toInt64(), std::int64_t{1} << 40);
  EXPECT_EQ(EncodableValue(3).toInt64(), 3);
  // A string of digits is not converted to a number.
  EXPECT_EQ(EncodableValue("3").toInt64(), std::nullopt);
}

TEST(EncodableValue, MapKeepsInsertionOrderAndUniqueKeys) {
  // The repeated "z" keeps its first position but takes the later value 3, so the map holds z,
  // then a.
  EncodableMap m{{"z", 1}, {"a", 2}, {"z", 3}};
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m.entries()[0].first, EncodableValue("z"));
  EXPECT_EQ(m.entries()[0].second, EncodableValue(3));
  m["new"] = true;
  // Stored under an int64 key yet found below by find(7) with an int, which relies on equality
  // across widths.
  m.set(std::int64_t{7}, "seven");
  EXPECT_EQ(m.entries().back().second, EncodableValue("seven"));
  EXPECT_EQ(*m.find(7), EncodableValue("seven"));
  EXPECT_TRUE(m.erase("a"));
  EXPECT_FALSE(m.contains("a"));

  // Maps compare as maps: same entries in another order are equal.
  EXPECT_EQ(EncodableValue(EncodableMap{{"a", 1}, {"b", 2}}),
            EncodableValue(EncodableMap{{"b", 2}, {"a", 1}}));
  // Equal maps in another order must also hash equally, or they could not serve as equal keys.
  EXPECT_EQ(EncodableValue(EncodableMap{{"a", 1}, {"b", 2}}).hash(),
            EncodableValue(EncodableMap{{"b", 2}, {"a", 1}}).hash());
  EXPECT_NE(EncodableValue(EncodableMap{{"a", 1}}), EncodableValue(EncodableMap{{"a", 2}}));
}

TEST(EncodableValue, TypedAccessors) {
  const EncodableValue args = EncodableMap{{"bundleId", "com.example"}, {"n", 5}};
  ASSERT_NE(args.find("bundleId"), nullptr);
  EXPECT_EQ(args.find("bundleId")->asString(), "com.example");
  EXPECT_EQ(args.find("missing"), nullptr);
  // find on a value that is not a map gives null instead of throwing.
  EXPECT_EQ(EncodableValue("text").find("k"), nullptr);
  // get<T> gives nullopt on a type mismatch, while asString throws EncodableTypeError.
  EXPECT_EQ(args.find("n")->get<std::string>(), std::nullopt);
  EXPECT_EQ(args.find("n")->asInt(), 5);
  EXPECT_THROW(args.find("n")->asString(), EncodableTypeError);
  EXPECT_THROW(EncodableValue().asBool(), EncodableTypeError);
  EXPECT_EQ(EncodableValue(nullptr).type(), EncodableValue::Type::Null);
  // Doubles keep a fractional part ("2.0"), null prints as null, and maps print in braces.
  EXPECT_EQ(
      EncodableValue(EncodableList{1, "a", 2.0, nullptr, EncodableMap{{"k", false}}}).toString(),
      "[1, a, 2.0, null, {k: false}]");
}

}  // namespace
}  // namespace engine
