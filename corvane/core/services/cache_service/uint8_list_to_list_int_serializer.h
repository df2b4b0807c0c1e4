#pragma once

#include "corvane/core/services/cache_service/cache_serializer.h"
#include "foundation/bytes/bytes.h"

namespace corvane {

// Bytes stay bytes: icons are stored and read back unconverted.
class Uint8ListToListIntSerializer : public CacheSerializer<foundation::Bytes, foundation::Bytes> {
 public:
  QCoro::Task<foundation::Bytes> serialize(foundation::Bytes value) override;
  QCoro::Task<foundation::Bytes> deserialize(foundation::Bytes encoded) override;
};

}  // namespace corvane
