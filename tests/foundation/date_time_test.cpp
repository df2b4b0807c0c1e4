/*
 * Tests DateTime formatting, parsing, epoch conversions and the UTC flag under a fixed time zone.
 * The fixture switches TZ to one with an offset, so local and UTC results differ, then restores
 * the previous value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/time/date_time.h"

using namespace foundation;

namespace {
// Runs the tests in a zone with an offset so that local and UTC differ.
class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // An unset TZ is kept as nullopt so TearDown can unset it again rather than set it to an empty
    // value.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", "America/New_York", 1);
    // tzset makes the C library re-read TZ. Without it, local conversions could keep using the old
    // zone.
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> saved_;
};
}  // namespace

TEST_F(DateTimeTest, IsoTexts) {
  struct Case {
    DateTime t;
    const char* text;
  };
  const Case cases[] = {
      {DateTime::utc(2024, 3, 5, 7, 8, 9), "2024-03-05T07:08:09.000Z"},
      {DateTime::utc(2024, 3, 5, 7, 8, 9, 12), "2024-03-05T07:08:09.012Z"},
      {DateTime::utc(2024, 3, 5, 7, 8, 9, 12, 345), "2024-03-05T07:08:09.012345Z"},
      {DateTime::utc(2024, 3, 5, 7, 8, 9).toLocal(), "2024-03-05T02:08:09.000"},
      {DateTime::local(2024, 7, 1, 23, 59, 59, 999), "2024-07-01T23:59:59.999"},
      {DateTime::utc(1969, 12, 31, 23, 59, 59, 500), "1969-12-31T23:59:59.500Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.t.toIso8601String(), c.text);
}

TEST_F(DateTimeTest, ParseZoneRules) {
  // With a zone: UTC; without: local at that wall time.
  auto z = DateTime::parse("2024-03-05T07:08:09.012Z");
  EXPECT_TRUE(z.isUtc());
  EXPECT_EQ(z, DateTime::utc(2024, 3, 5, 7, 8, 9, 12));
  auto offset = DateTime::parse("2024-03-05T07:08:09+02:00");
  EXPECT_EQ(offset, DateTime::utc(2024, 3, 5, 5, 8, 9));
  auto local = DateTime::parse("2024-03-05 07:08:09.123456");
  EXPECT_FALSE(local.isUtc());
  EXPECT_EQ(local.hour(), 7);
  // microsecond() is the part below the millisecond: .123456 gives 123 ms and 456 µs.
  EXPECT_EQ(local.microsecond(), 456);
  // Parsed without a zone, the text is local wall time: 07:00 at offset -5 is 12:00 UTC.
  EXPECT_EQ(local.toUtc().hour(), 12);
  EXPECT_FALSE(DateTime::tryParse("not a date").has_value());
  EXPECT_FALSE(DateTime::tryParse("2024-13-01").has_value());
}

TEST_F(DateTimeTest, SecondsAndConversions) {
  auto t = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'999'999, true);
  // 1'700'000'000'999'999 µs is 1'700'000'000 s plus 999'999 µs. The fraction is dropped.
  EXPECT_EQ(t.secondsSinceEpoch(), 1'700'000'000);
  // -1 µs lies before the epoch, so rounding goes down to -1 s, not toward zero.
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1, true).secondsSinceEpoch(), -1);
  auto back = DateTime::fromSecondsSinceEpoch(t.secondsSinceEpoch());
  EXPECT_FALSE(back.isUtc());
  EXPECT_EQ(back.toUtc(), DateTime::utc(2023, 11, 14, 22, 13, 20));
  // Same instant but different UTC flags, so operator== is false while isAtSameMomentAs is true.
  EXPECT_NE(t, t.toLocal()) << "equality includes the UTC flag";
  EXPECT_TRUE(t.isAtSameMomentAs(t.toLocal()));
  EXPECT_EQ(DateTime::utc(2024, 1, 1).weekday(), 1);
}
