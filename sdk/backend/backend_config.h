#pragma once

#include <QByteArray>
#include <QUrl>
#include <string>

#include "sdk/backend/backend_http.h"

namespace sdk::backend {

// Where the backend is and the key every request carries. Values and pure functions: any
// thread.
struct BackendEndpoint {
  QUrl url;                    // the project URL, without a trailing slash
  std::string publishableKey;  // never logged

  // url + path (+ query, already encoded).
  QUrl at(const std::string& path, const std::string& encodedQuery = {}) const;
  // apikey, Authorization: Bearer <bearer>, Content-Type and Accept JSON.
  Headers headers(const std::string& bearer) const;
};

// The value percent-encoded as a URL query component (only unreserved characters stay).
std::string encodeComponent(const std::string& value);

}  // namespace sdk::backend
