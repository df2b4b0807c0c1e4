#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace platform {

// The web address a copied link stands for: surrounding white space dropped, a link written
// without a scheme ("example.org/a", "//example.org") read as https. Nothing for any scheme but
// http and https (file:, javascript:, mailto:, custom ones) or an address without a host.
std::optional<QUrl> webLinkUrl(const QString& text);

// Whether a URL is an http or https address with a host.
bool isWebUrl(const QUrl& url);

}  // namespace platform
