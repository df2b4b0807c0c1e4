#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

// CRC-32 as zlib computes it (reflected IEEE 802.3 polynomial, all-ones start,
// complemented result). Pass the previous result as `crc` to continue a sum.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace corvane
