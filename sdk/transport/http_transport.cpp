/*
 * Holds the helpers shared by every transport: a header lookup on requests, a log description of
 * responses, the process-wide network transport and the check on which service URLs may be used.
 */
#include "sdk/transport/http_transport.h"

#include <QHostAddress>

#include "sdk/transport/qt_http_transport.h"

namespace sdk {

QByteArray HttpRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

std::string HttpResponse::describe() const {
  if (!error.empty()) return error;
  return "HTTP " + std::to_string(status);
}

std::shared_ptr<HttpTransport> defaultHttpTransport() {
  // The shared_ptr is allocated and never freed, so no static destructor releases the transport
  // while exit-time reports still use it.
  static auto* transport = new std::shared_ptr<HttpTransport>(std::make_shared<QtHttpTransport>());
  return *transport;
}

bool isAcceptableServiceUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  if (url.scheme() != QLatin1String("http")) return false;
  if (url.host() == QLatin1String("localhost")) return true;
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

}  // namespace sdk
