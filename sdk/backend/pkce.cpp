/*
 * Makes PKCE code verifiers from OpenSSL random bytes and derives their S256 challenges, both as
 * unpadded base64url.
 */
#include "sdk/backend/pkce.h"

#include <openssl/rand.h>
#include <QByteArray>
#include <QCryptographicHash>

#include "sdk/backend/backend_errors.h"

namespace sdk::backend {

namespace {
constexpr int kVerifierBytes = 48;
std::string base64UrlNoPad(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}
}  // namespace

std::string Pkce::newVerifier() {
  QByteArray bytes(kVerifierBytes, '\0');
  // RAND_bytes returns 1 only on success. Any other result throws rather than returning a verifier
  // built from the zero-filled buffer.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), kVerifierBytes) != 1)
    throw BackendException("No random bytes for the sign-in");
  return base64UrlNoPad(bytes);
}

std::string Pkce::challenge(const std::string& verifier) {
  return base64UrlNoPad(
      QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256));
}

}  // namespace sdk::backend
