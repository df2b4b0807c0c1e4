/*
 * Converts text to and from cached bytes: serializing copies each char as one byte, and
 * deserializing copies the bytes back and accepts them only if they form valid UTF-8.
 */
#include "corvane/core/services/cache_service/string_bytes_serializer.h"

#include "foundation/errors/exception.h"
#include "foundation/text/utf8.h"

namespace corvane {

QCoro::Task<foundation::Bytes> StringBytesSerializer::serialize(std::string value) {
  co_return foundation::Bytes(value.begin(), value.end());
}

QCoro::Task<std::string> StringBytesSerializer::deserialize(foundation::Bytes encoded) {
  std::string text(encoded.begin(), encoded.end());
  if (!foundation::utf8::isValid(text))
    throw foundation::Exception("The cached bytes are not UTF-8");
  co_return text;
}

}  // namespace corvane
