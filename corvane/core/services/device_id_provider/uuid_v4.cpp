/*
 * Makes a random UUID string: 16 bytes from OpenSSL's generator, with the version and variant bits
 * set, written as lower-case hex in 8-4-4-4-12 groups.
 */
#include "corvane/core/services/device_id_provider/uuid_v4.h"

#include <array>
#include <cstdint>

#include <openssl/rand.h>

#include "foundation/errors/exception.h"

namespace corvane {

std::string makeUuidV4() {
  std::array<std::uint8_t, 16> b{};
  if (RAND_bytes(b.data(), int(b.size())) != 1)
    throw foundation::Exception("No random bytes for a UUID");
  b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);  // version 4
  // Keeps the low six bits and forces the top two to 10; e.g. 0xFF becomes 0xBF.
  b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give 32 hex digits plus 4 dashes, the 36 characters
    // reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

}  // namespace corvane
