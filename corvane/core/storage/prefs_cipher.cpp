/*
 * Turns preference texts into Base64 cipher text and back. encrypt pads the UTF-8 bytes to whole
 * 16-byte blocks, runs them through crypt and encodes the result; decrypt decodes, runs crypt
 * again, then checks and strips the padding. The same input always gives the same output, and
 * blank texts skip the cipher in both directions.
 */
#include "corvane/core/storage/prefs_cipher.h"

#include <memory>

#include <openssl/evp.h>

#include "foundation/bytes/bytes.h"
#include "foundation/text/utf8.h"

namespace corvane {

namespace {
constexpr std::size_t kBlock = 16;
}

PrefsCipher::PrefsCipher(std::string keyText) : key_(std::move(keyText)) {
  // The size counts bytes, so a key of 16 ASCII characters passes, while a key with multibyte
  // characters needs fewer characters to reach 16 bytes.
  if (key_.size() != kKeyBytes || !foundation::utf8::isValid(key_))
    throw PrefsCipherError("The preferences key must be a text of 16 bytes");
}

std::string PrefsCipher::crypt(const std::string& input) const {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  const auto* key = reinterpret_cast<const unsigned char*>(key_.data());
  std::string out(input.size(), '\0');
  // Counter mode adds no bytes, so any output that is not exactly as long as the input is treated
  // as a failure.
  int n = 0;
  int tail = 0;
  // Counter mode runs the same way in both directions.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ctr(), nullptr, key, key) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                        reinterpret_cast<const unsigned char*>(input.data()),
                        int(input.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) !=
          1 ||
      std::size_t(n + tail) != input.size())
    throw PrefsCipherError("AES-128-CTR failed");
  return out;
}

std::string PrefsCipher::encrypt(const std::string& text) const {
  if (foundation::utf8::isBlank(text)) return "";
  if (!foundation::utf8::isValid(text))
    throw PrefsCipherError("Cannot encrypt a text that is not UTF-8");
  // Always 1 to 16 bytes: a 5-byte text gets 11 bytes of value 11, and a 16-byte text gets a whole
  // extra block of value 16.
  const std::size_t pad = kBlock - text.size() % kBlock;
  std::string padded = text;
  padded.append(pad, char(pad));
  return foundation::base64Encode(crypt(padded));
}

std::string PrefsCipher::decrypt(const std::string& stored) const {
  if (foundation::utf8::isBlank(stored)) return "";
  const auto bytes = foundation::base64Decode(stored);
  if (!bytes) throw PrefsCipherError("The stored value is not Base64");
  if (bytes->empty() || bytes->size() % kBlock != 0)
    throw PrefsCipherError("The stored value is not whole cipher blocks");
  std::string plain = crypt(std::string(bytes->begin(), bytes->end()));
  const auto pad = static_cast<unsigned char>(plain.back());
  if (pad == 0 || pad > kBlock) throw PrefsCipherError("The stored value has a bad padding");
  // The length is a nonzero multiple of 16, so it is at least pad, and both the loop and the erase
  // below stay in range.
  for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
    if (static_cast<unsigned char>(plain[i]) != pad)
      throw PrefsCipherError("The stored value has a bad padding");
  plain.erase(plain.size() - pad);
  if (!foundation::utf8::isValid(plain)) throw PrefsCipherError("The stored value is not UTF-8");
  return plain;
}

}  // namespace corvane
