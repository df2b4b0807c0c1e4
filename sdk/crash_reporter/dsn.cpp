/*
 * Splits a DSN into its key, project id and base address, and builds the envelope address from
 * those parts.
 */
#include "sdk/crash_reporter/dsn.h"

#include "sdk/transport/http_transport.h"

namespace sdk {

std::optional<Dsn> Dsn::parse(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!isAcceptableServiceUrl(url) || url.userName().isEmpty()) return std::nullopt;
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  const int slash = path.lastIndexOf('/');
  const QString projectId = path.mid(slash + 1);
  if (slash < 0 || projectId.isEmpty()) return std::nullopt;

  Dsn dsn;
  dsn.text = text;
  dsn.publicKey = url.userName().toStdString();
  dsn.projectId = projectId.toStdString();
  dsn.base.setScheme(url.scheme());
  dsn.base.setHost(url.host());
  dsn.base.setPort(url.port());
  dsn.base.setPath(path.left(slash));
  return dsn;
}

QUrl Dsn::envelopeUrl() const {
  QUrl url = base;
  url.setPath(base.path() + "/api/" + QString::fromStdString(projectId) + "/envelope/");
  return url;
}

}  // namespace sdk
