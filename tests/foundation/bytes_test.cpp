/*
 * Checks that base64Encode gives padded standard base64 for 0 to 3 input bytes, that base64Decode
 * returns the exact bytes, and that malformed input yields an empty optional.
 */
#include <gtest/gtest.h>

#include "foundation/bytes/bytes.h"

using namespace foundation;

TEST(Base64, EncodesAndStrictlyDecodes) {
  const struct {
    std::string plain, encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"\x01\x02\x03", "AQID"},
               {"\xfb\xff", "+/8="}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(c.plain), c.encoded);
    auto back = base64Decode(c.encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), c.plain);
  }
  // Each rejected input breaks one strict rule: missing or short padding, too much padding, a
  // trailing newline, nonzero leftover bits, padding before more data, a character outside the
  // standard alphabet, or a space.
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zh==", "Zg==Zg==", "Zm-v", "Zm9v Zm9v"})
    EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
}
