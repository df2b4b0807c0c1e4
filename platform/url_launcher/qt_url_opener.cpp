#include "platform/url_launcher/qt_url_opener.h"

#include <QDesktopServices>

namespace platform {

QCoro::Task<bool> QtUrlOpener::openUrl(QUrl url) { co_return QDesktopServices::openUrl(url); }

}  // namespace platform
