#include "platform/link_preview/web_link.h"

#include <QRegularExpression>

namespace platform {

namespace {

// "name:" at the start, where what follows the colon is not a port number: "localhost:8080/x"
// and "example.org:443" have no scheme, "mailto:a@b" and "javascript:..." have one.
bool hasScheme(const QString& text) {
  static const QRegularExpression scheme(
      QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9]+(?:[/?#]|$))"));
  return scheme.match(text).hasMatch();
}

}  // namespace

bool isWebUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

std::optional<QUrl> webLinkUrl(const QString& text) {
  QString link = text.trimmed();
  if (link.isEmpty() || link.contains(QRegularExpression(QStringLiteral("\\s"))))
    return std::nullopt;
  if (link.startsWith(QLatin1String("//")))
    link.prepend(QLatin1String("https:"));
  else if (!hasScheme(link))
    link.prepend(QLatin1String("https://"));
  QUrl url(link, QUrl::StrictMode);
  if (!isWebUrl(url)) return std::nullopt;
  return url;
}

}  // namespace platform
