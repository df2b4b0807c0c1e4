#pragma once

#include <string>

#include "foundation/errors/exception.h"
#include "foundation/export.h"

namespace engine {

// Bytes that are no well-formed message of the codec (truncated, unknown
// type, trailing bytes, too deep), or a value the codec cannot write.
class TARVOLT_ENGINE_EXPORT CodecException : public foundation::Exception {
 public:
  explicit CodecException(std::string message) : Exception(message, "CodecException: " + message) {}
};

// A typed accessor of EncodableValue used on a value of another type.
class TARVOLT_ENGINE_EXPORT EncodableTypeError : public foundation::Exception {
 public:
  explicit EncodableTypeError(std::string message)
      : Exception(message, "EncodableTypeError: " + message) {}
};

}  // namespace engine
