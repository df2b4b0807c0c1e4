#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <map>
#include <string>

namespace platform {

// What a web page says about itself.
struct LinkMetadata {
  QUrl url;                                  // the page fetched, after redirects
  QString title;                             // og:title, else the page's <title>
  QString description;                       // og:description
  QUrl image;                                // og:image resolved against the page, http(s) only
  QString siteName;                          // og:site_name
  std::map<std::string, QString> openGraph;  // every og:* property, first value of each

  bool operator==(const LinkMetadata&) const = default;
};

// Reads the metadata from (a prefix of) an HTML page that came from pageUrl.
LinkMetadata parseLinkMetadata(const QByteArray& html, const QUrl& pageUrl);

}  // namespace platform
