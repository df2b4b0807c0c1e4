#pragma once

#include <string>

#include "foundation/errors/exception.h"

namespace corvane {

// A key text of the wrong size, a text that cannot be encrypted, or a stored
// value that does not decrypt.
class PrefsCipherError : public foundation::Exception {
 public:
  using Exception::Exception;
};

// The stored form of the encrypted preferences: AES-128 in counter mode with
// the key's 16 bytes as both key and initial counter block, PKCS#7 padding,
// standard Base64. Deterministic by design, so an encrypted key can be looked
// up again; texts that are empty or only white space stay "".
class PrefsCipher {
 public:
  static constexpr std::size_t kKeyBytes = 16;

  // Throws PrefsCipherError unless the key text is 16 bytes of UTF-8.
  explicit PrefsCipher(std::string keyText);

  // Throws PrefsCipherError for a text that is not UTF-8.
  std::string encrypt(const std::string& text) const;
  // Throws PrefsCipherError for bad Base64, bad padding or a result that is
  // not UTF-8.
  std::string decrypt(const std::string& stored) const;

 private:
  std::string crypt(const std::string& input) const;

  std::string key_;
};

}  // namespace corvane
