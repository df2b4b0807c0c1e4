/*
 * Runs the update check against a JSON feed and shows the answer in an UpdateWindow.
 * checkForUpdates reads the feed over HTTPS and compares its "version" with the running version
 * through isNewer. It then hands a message and an optional download page to show, which replaces
 * any open window. The window's Download button reaches the UrlOpener only through a weak
 * reference, so a window that outlives the framework opens nothing. Feed errors are thrown as
 * UpdateCheckException.
 */
#include "platform/updater/feed_update_framework.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QStringList>

#include <qcoro/qcoronetworkreply.h>

#include "build_settings.h"
#include "foundation/errors/exception.h"
#include "foundation/json/json.h"
#include "foundation/log/log.h"
#include "platform/url_launcher/qt_url_opener.h"

namespace platform {

namespace {

const foundation::Log kLog("updates", "FeedUpdateFramework");
constexpr int kTimeoutMs = 15000;

// The framework may be gone when the button is pressed: then nothing opens.
QCoro::Task<bool> openWith(std::shared_ptr<UrlOpener> opener, QUrl page) {
  if (!opener) co_return false;
  auto opening = opener->openUrl(std::move(page));
  const bool opened = co_await std::move(opening);
  co_return opened;
}

bool isLoopback(const QUrl& url) {
  if (url.host() == QLatin1String("localhost")) return true;
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

// HTTPS only (plain HTTP to loopback, for tests): the feed decides which page the user opens.
bool isWebAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  return url.scheme() == QLatin1String("https") ||
         (url.scheme() == QLatin1String("http") && isLoopback(url));
}

// Splits on dots into numbers; a part that is not a plain number counts as 0, e.g. "1.2-beta"
// gives [1, 0].
std::vector<long long> parts(const std::string& version) {
  std::vector<long long> out;
  for (const QString& part : QString::fromStdString(version).split('.')) {
    bool ok = false;
    const long long n = part.toLongLong(&ok);
    out.push_back(ok ? n : 0);
  }
  return out;
}

}  // namespace

FeedUpdateFramework::FeedUpdateFramework(std::string feedUrl, std::string currentVersion,
                                         std::shared_ptr<UrlOpener> opener)
    : feedUrl_(std::move(feedUrl)),
      currentVersion_(std::move(currentVersion)),
      opener_(std::move(opener)) {}

FeedUpdateFramework::~FeedUpdateFramework() {
  if (window_) delete window_.data();
}

// Pads the shorter list with zeros so "1.2" equals "1.2.0", then compares lexicographically:
// [1,10,0] > [1,9,2] because 10 > 9 decides at the second part.
bool FeedUpdateFramework::isNewer(const std::string& candidate, const std::string& current) {
  auto a = parts(candidate), b = parts(current);
  const std::size_t n = std::max(a.size(), b.size());
  a.resize(n, 0);
  b.resize(n, 0);
  return a > b;
}

void FeedUpdateFramework::show(const QString& message, QUrl downloadPage) {
  if (window_) delete window_.data();
  // A weak reference, so an open window does not keep the opener alive.
  std::weak_ptr<UrlOpener> opener = opener_;
  window_ = new UpdateWindow(message, std::move(downloadPage), [opener](QUrl page) {
    return openWith(opener.lock(), std::move(page));
  });
  window_->show();
  window_->raise();
}

QCoro::Task<void> FeedUpdateFramework::checkForUpdates() {
  const QUrl feed(QString::fromStdString(feedUrl_));
  // An empty feed address only says updates are not configured; a non-HTTPS one also logs a
  // warning.
  if (feedUrl_.empty() || !isWebAddress(feed)) {
    if (!feedUrl_.empty()) kLog.warning("The update feed is not an HTTPS address");
    show("Updates are not configured for this build of Tarvolt.");
    co_return;
  }
  if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
  QNetworkRequest request(feed);
  request.setTransferTimeout(kTimeoutMs);
  request.setRawHeader("Accept", "application/json");
  QNetworkReply* raw = manager_->get(request);
  // Released with deleteLater on every exit from here, including the throws below.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      raw, [](QNetworkReply* r) { r->deleteLater(); });
  co_await raw;
  // Status 0 means no HTTP answer arrived; then the message has no "(HTTP …)" part, while a 404
  // gives "(HTTP 404)".
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status < 200 || status >= 300)
    throw UpdateCheckException(
        "The update feed could not be read" +
        (status != 0 ? " (HTTP " + std::to_string(status) + ")" : std::string()));
  const QByteArray body = reply->readAll();
  // Parsed without exceptions: a malformed body becomes a discarded value, which is not an object
  // and so ends in the exception below.
  const foundation::Json json = foundation::Json::parse(body.begin(), body.end(), nullptr, false);
  if (!json.is_object() || !json.contains("version") || !json["version"].is_string())
    throw UpdateCheckException("The update feed holds no version");
  const std::string latest = json["version"].get<std::string>();
  if (!isNewer(latest, currentVersion_)) {
    show(QString("Tarvolt is up to date (version %1).")
             .arg(QString::fromStdString(currentVersion_)));
    co_return;
  }
  QUrl page(QString::fromStdString(json.value("download_page", "")));
  // A missing or non-HTTPS page becomes an empty URL, and the window then offers no Download
  // button.
  if (!isWebAddress(page)) page = QUrl();
  show(QString("Version %1 is available. You have version %2.")
           .arg(QString::fromStdString(latest), QString::fromStdString(currentVersion_)),
       page);
}

std::shared_ptr<FeedUpdateFramework> FeedUpdateFramework::instance() {
  static auto framework = std::make_shared<FeedUpdateFramework>(
      build_settings::kUpdateFeedUrl, build_settings::kAppVersion, std::make_shared<QtUrlOpener>());
  return framework;
}

}  // namespace platform
