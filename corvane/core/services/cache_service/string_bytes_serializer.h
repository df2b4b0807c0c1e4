#pragma once

#include <string>

#include "corvane/core/services/cache_service/cache_serializer.h"
#include "foundation/bytes/bytes.h"

namespace corvane {

// Text to its UTF-8 bytes; decoding refuses malformed UTF-8.
class StringBytesSerializer : public CacheSerializer<std::string, foundation::Bytes> {
 public:
  QCoro::Task<foundation::Bytes> serialize(std::string value) override;
  QCoro::Task<std::string> deserialize(foundation::Bytes encoded) override;
};

}  // namespace corvane
