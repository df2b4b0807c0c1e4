/*
 * Passes byte buffers through unchanged in both directions, so the bytes read back are the bytes
 * stored.
 */
#include "corvane/core/services/cache_service/uint8_list_to_list_int_serializer.h"

namespace corvane {

QCoro::Task<foundation::Bytes> Uint8ListToListIntSerializer::serialize(foundation::Bytes value) {
  co_return value;
}

QCoro::Task<foundation::Bytes> Uint8ListToListIntSerializer::deserialize(
    foundation::Bytes encoded) {
  co_return encoded;
}

}  // namespace corvane
