#include "corvane/core/utils/id_generator.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "foundation/errors/exception.h"

namespace corvane {

std::string IdGenerator::generate() {
  std::array<std::uint8_t, 16> bytes{};
  // The kernel's generator: one call, where the library's cost tens of microseconds per id
  // after an idle spell (several ids are made per capture).
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw foundation::Exception("No random bytes available for a new id");
    got += std::size_t(n);
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace corvane
