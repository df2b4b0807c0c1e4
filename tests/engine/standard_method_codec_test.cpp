/*
 * Tests the standard method codec: a method call is a name string followed by one argument value;
 * a success envelope is 00 followed by the value; an error envelope is 01 followed by code,
 * message, details and an optional stack trace. Golden bytes are checked both ways, decoding an
 * error envelope must throw PlatformException with the matching fields and text, and malformed
 * calls and envelopes must throw CodecException.
 */
#include "engine/codec/standard_method_codec.h"

#include <gtest/gtest.h>

#include "engine/codec/codec_errors.h"
#include "engine/codec/platform_exception.h"
#include "tests/engine/engine_test_support.h"

namespace engine {
namespace {

const StandardMethodCodec& codec() { return StandardMethodCodec::instance(); }

TEST(StandardMethodCodec, MethodCallGoldenBytes) {
  // The arguments' double aligns against the start of the whole message.
  const QByteArray bytes = hex("07 01 6d 06 00 00 00 00 00 00 00 00 00 00 f8 3f");
  // The name "m" takes three bytes, so the double's tag sits at offset 3, offsets 4 to 7 are
  // padding and the value starts at 8.
  EXPECT_EQ(toHex(codec().encodeMethodCall({"m", 1.5})), toHex(bytes));
  EXPECT_EQ(codec().decodeMethodCall(bytes), (MethodCall{"m", 1.5}));

  const QByteArray withMap = hex("07 03 67 65 74 0d 01 07 01 6b 01");
  EXPECT_EQ(toHex(codec().encodeMethodCall({"get", EncodableMap{{"k", true}}})), toHex(withMap));
  // Empty arguments encode as a null value (00), not as nothing.
  EXPECT_EQ(toHex(codec().encodeMethodCall({"get", {}})), "07 03 67 65 74 00");
}

TEST(StandardMethodCodec, RefusesMalformedMethodCalls) {
  EXPECT_THROW(codec().decodeMethodCall(hex("03 01 00 00 00 00")), CodecException);  // int name
  EXPECT_THROW(codec().decodeMethodCall(hex("07 01 6d")), CodecException);           // no arguments
  EXPECT_THROW(codec().decodeMethodCall(hex("07 01 6d 00 00")), CodecException);     // trailing
  EXPECT_THROW(codec().decodeMethodCall(QByteArray()), CodecException);
}

TEST(StandardMethodCodec, EnvelopeGoldenBytes) {
  EXPECT_EQ(toHex(codec().encodeSuccessEnvelope(true)), "00 01");
  EXPECT_EQ(toHex(codec().encodeSuccessEnvelope({})), "00 00");
  // A nullopt message and empty details are both written as null; the encoder writes no stack
  // trace field.
  EXPECT_EQ(toHex(codec().encodeErrorEnvelope("E", std::nullopt, {})), "01 07 01 45 00 00");
  EXPECT_EQ(toHex(codec().encodeErrorEnvelope("E", "hi", 3)),
            "01 07 01 45 07 02 68 69 03 03 00 00 00");

  EXPECT_EQ(codec().decodeEnvelope(hex("00 07 01 61")), EncodableValue("a"));
  // A double in a success envelope aligns after the envelope byte.
  EXPECT_EQ(codec().decodeEnvelope(hex("00 06 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f")),
            EncodableValue(1.5));
}

// The first case has no stack trace field at all and still decodes, while a missing details field
// counts as malformed in the last test.
TEST(StandardMethodCodec, ErrorEnvelopeThrowsPlatformException) {
  const struct {
    QByteArray bytes;
    std::optional<std::string> message;
    EncodableValue details;
    std::optional<std::string> stackTrace;
    std::string text;
  } cases[] = {
      {hex("01 07 01 45 07 02 68 69 00"),
       "hi",
       {},
       std::nullopt,
       "PlatformException(E, hi, null, null)"},
      {hex("01 07 01 45 00 03 03 00 00 00 07 01 73"), std::nullopt, 3, "s",
       "PlatformException(E, null, 3, s)"},
      {hex("01 07 01 45 00 00 00"),
       std::nullopt,
       {},
       std::nullopt,
       "PlatformException(E, null, null, null)"},
  };
  for (const auto& c : cases) {
    try {
      codec().decodeEnvelope(c.bytes);
      ADD_FAILURE() << "no exception for " << toHex(c.bytes);
    } catch (const PlatformException& e) {
      EXPECT_EQ(e.code(), "E");
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.details(), c.details);
      EXPECT_EQ(e.remoteStackTrace(), c.stackTrace);
      // what() prints code, message, details and stack trace in that order, with "null" for each
      // absent part.
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

// Each case breaks one rule: the envelope kind, trailing bytes, a field of the wrong type, or a
// missing required field.
TEST(StandardMethodCodec, RefusesMalformedEnvelopes) {
  const char* cases[] = {
      "",                         // nothing at all
      "02 00",                    // unknown kind
      "00 01 00",                 // trailing after success
      "01 03 01 00 00 00 00 00",  // code is no string
      "01 07 01 45 01 00",        // message is no string
      "01 07 01 45 00 00 01",     // stack trace is no string
      "01 07 01 45 00 00 00 00",  // trailing after the stack trace
      "01 07 01 45 00",           // details missing
  };
  for (const char* c : cases) {
    EXPECT_THROW(codec().decodeEnvelope(hex(c)), CodecException) << c;
  }
}

}  // namespace
}  // namespace engine
