#pragma once

#include <string>

namespace sdk::backend {

// Proof key for the code exchange (S256). A value: any thread.
struct Pkce {
  // 48 random bytes from OpenSSL as base64url without padding (64 characters).
  static std::string newVerifier();
  // base64url-nopad(SHA-256(verifier)).
  static std::string challenge(const std::string& verifier);
};

}  // namespace sdk::backend
