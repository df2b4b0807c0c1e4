/*
 * Builds request addresses and auth headers from the project URL and publishable key, and
 * percent-encodes query values for them.
 */
#include "sdk/backend/backend_config.h"

namespace sdk::backend {

QUrl BackendEndpoint::at(const std::string& path, const std::string& encodedQuery) const {
  QString text = url.toString(QUrl::FullyEncoded);
  while (text.endsWith('/')) text.chop(1);
  text += QString::fromStdString(path);
  if (!encodedQuery.empty()) text += "?" + QString::fromStdString(encodedQuery);
  // Trailing slashes are removed first, so a path starting with "/" never gives a double slash;
  // StrictMode makes a malformed result an invalid QUrl instead of a corrected one.
  return QUrl(text, QUrl::StrictMode);
}

Headers BackendEndpoint::headers(const std::string& bearer) const {
  return {{"apikey", QByteArray::fromStdString(publishableKey)},
          {"Authorization", "Bearer " + QByteArray::fromStdString(bearer)},
          {"Content-Type", "application/json"},
          {"Accept", "application/json"}};
}

std::string encodeComponent(const std::string& value) {
  return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

}  // namespace sdk::backend
