/*
 * Converts between bytes and standard Base64. encode packs each three bytes into a 24-bit value
 * and emits four 6-bit digits, padding a short final group with '='; base64Decode reverses this
 * group by group and rejects any text the encoder could not have produced.
 */
#include "foundation/bytes/bytes.h"

namespace foundation {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

template <typename It>
std::string encode(It begin, It end) {
  std::string out;
  const auto n = static_cast<std::size_t>(end - begin);
  // Four characters per started group of three: 5 bytes give (5 + 2) / 3 * 4 = 8.
  out.reserve((n + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < n rather than i < n - 2 so the unsigned subtraction cannot wrap when n is
  // below 2.
  for (; i + 2 < n; i += 3) {
    const std::uint32_t v = (std::uint32_t(std::uint8_t(begin[i])) << 16) |
                            (std::uint32_t(std::uint8_t(begin[i + 1])) << 8) |
                            std::uint8_t(begin[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes remain: one byte gives two digits and "==", two bytes give three digits and
  // "=".
  if (i < n) {
    std::uint32_t v = std::uint32_t(std::uint8_t(begin[i])) << 16;
    if (i + 1 < n) v |= std::uint32_t(std::uint8_t(begin[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += (i + 1 < n) ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}
}  // namespace

std::string base64Encode(const Bytes& bytes) { return encode(bytes.begin(), bytes.end()); }
std::string base64Encode(std::string_view bytes) { return encode(bytes.begin(), bytes.end()); }

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // '=' counts only in the last group and only in the third or fourth place, so padding
      // earlier, or in the first two places, fails.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // data after padding
      v[k] = valueOf(c);
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(std::uint8_t(w >> 16));
    if (pad < 2) out.push_back(std::uint8_t(w >> 8));
    if (pad < 1) out.push_back(std::uint8_t(w));
    // Leftover bits under the padding must be zero.
    if ((pad == 1 && (w & 0xFF) != 0) || (pad == 2 && (w & 0xFFFF) != 0)) return std::nullopt;
  }
  return out;
}

}  // namespace foundation
