#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

using Bytes = std::vector<std::uint8_t>;

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding, no line breaks).
std::string base64Encode(const Bytes& bytes);
std::string base64Encode(std::string_view bytes);
// Strict: only the standard alphabet, length a multiple of 4, padding only at
// the end and with zero bits left over; nothing for anything else.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace foundation
