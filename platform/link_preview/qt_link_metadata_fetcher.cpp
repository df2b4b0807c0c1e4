/*
 * Turns a copied link into page metadata by fetching the page over HTTP, following redirects by
 * hand and caching successful results. fetch checks the link and a cache keyed by the fully
 * encoded URL; a miss goes to fetchUncached, which loops over hops. Each hop asks the address
 * policy for an approved address of its host, then get connects to that address while the Host
 * header and TLS peer name keep the link's host. One deadline, set per uncached fetch, covers
 * every hop and every address check, and the network manager is made on first request and reused.
 */
#include "platform/link_preview/qt_link_metadata_fetcher.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include "platform/link_preview/web_link.h"

namespace platform {

// A value outside the listed kinds falls through to "unknown".
std::string describe(LinkFetchFailure failure) {
  switch (failure) {
    case LinkFetchFailure::none:
      return "none";
    case LinkFetchFailure::invalidLink:
      return "not a web link";
    case LinkFetchFailure::schemeNotAllowed:
      return "scheme not allowed";
    case LinkFetchFailure::addressNotAllowed:
      return "address not allowed";
    case LinkFetchFailure::tooManyRedirects:
      return "too many redirects";
    case LinkFetchFailure::timedOut:
      return "timed out";
    case LinkFetchFailure::httpError:
      return "HTTP error";
    case LinkFetchFailure::networkError:
      return "network error";
  }
  return "unknown";
}

namespace {

LinkFetchResult failed(LinkFetchFailure failure) { return {std::nullopt, failure}; }

// Only these five codes count as redirects; a 300 or 304 reaches the status check in fetchUncached
// and ends as httpError.
bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "host[:port]" as the link names it, brackets kept for an IPv6 literal.
QByteArray hostHeader(const QUrl& url) {
  QString host = url.host(QUrl::FullyEncoded);
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
  if (url.port() != -1) host += QLatin1Char(':') + QString::number(url.port());
  return host.toLatin1();
}

}  // namespace

// One response as get reports it: status 0 when no HTTP status arrived, the raw Location header, a
// body capped at kMaxBodyBytes, and whether the shared deadline cut it off.
struct QtLinkMetadataFetcher::Hop {
  int status = 0;
  QByteArray location;
  QByteArray body;
  bool timedOut = false;
};

QtLinkMetadataFetcher::QtLinkMetadataFetcher(std::shared_ptr<foundation::Clock> clock,
                                             std::shared_ptr<LinkAddressPolicy> policy)
    : clock_(std::move(clock)), policy_(std::move(policy)) {}

QtLinkMetadataFetcher::~QtLinkMetadataFetcher() = default;

QCoro::Task<LinkFetchResult> QtLinkMetadataFetcher::fetch(QString link) {
  const std::optional<QUrl> url = webLinkUrl(link);
  if (!url) {
    // The scheme picks the failure: "mailto:a@b" has a scheme other than http or https, so
    // schemeNotAllowed; a text with no scheme is invalidLink.
    const QString scheme = QUrl(link.trimmed()).scheme().toLower();
    const bool otherScheme =
        !scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https");
    co_return failed(otherScheme ? LinkFetchFailure::schemeNotAllowed
                                 : LinkFetchFailure::invalidLink);
  }
  const QString key = url->toString(QUrl::FullyEncoded);
  if (auto it = cache_.find(key); it != cache_.end()) {
    // An entry older than kCacheLifetime is erased and fetched again rather than returned.
    if (clock_->now().difference(it->second.fetchedAt) < kCacheLifetime)
      co_return LinkFetchResult{it->second.metadata, LinkFetchFailure::none};
    cache_.erase(it);
  }
  auto fetching = fetchUncached(*url);
  LinkFetchResult result = co_await std::move(fetching);
  // Failures are not kept: a page that was down may answer on the next look.
  if (result.ok()) cache_[key] = CacheEntry{*result.metadata, clock_->now()};
  co_return result;
}

QCoro::Task<LinkFetchResult> QtLinkMetadataFetcher::fetchUncached(QUrl url) {
  // Computed once, so every hop and address check draws on the same kTimeout budget.
  const foundation::DateTime deadline = clock_->now().add(kTimeout);
  for (int redirects = 0;; ++redirects) {
    auto checking = policy_->addressFor(url.host());
    const std::optional<QHostAddress> address = co_await std::move(checking);
    // Checked after the address lookup, which has no timeout of its own, so a slow lookup still
    // ends as timedOut.
    if (clock_->now().difference(deadline).count() >= 0)
      co_return failed(LinkFetchFailure::timedOut);
    if (!address) co_return failed(LinkFetchFailure::addressNotAllowed);
    auto getting = get(url, *address, deadline);
    const Hop hop = co_await std::move(getting);
    if (hop.timedOut) co_return failed(LinkFetchFailure::timedOut);
    // No status and no timeout: the connection failed or no HTTP answer came.
    if (hop.status == 0) co_return failed(LinkFetchFailure::networkError);
    // A redirect without a Location is handled as a final response and fails as httpError below.
    if (isRedirect(hop.status) && !hop.location.isEmpty()) {
      // redirects counts hops already followed: with kMaxRedirects 5, the sixth redirect response
      // fails, so at most five are followed.
      if (redirects == kMaxRedirects) co_return failed(LinkFetchFailure::tooManyRedirects);
      const QUrl next = url.resolved(QUrl::fromEncoded(hop.location));
      if (!isWebUrl(next)) co_return failed(LinkFetchFailure::schemeNotAllowed);
      // The next host goes through the address policy again at the top of the loop.
      url = next;
      continue;
    }
    if (hop.status < 200 || hop.status >= 300) co_return failed(LinkFetchFailure::httpError);
    // Parsed with the URL after all redirects.
    co_return LinkFetchResult{parseLinkMetadata(hop.body, url), LinkFetchFailure::none};
  }
}

QCoro::Task<QtLinkMetadataFetcher::Hop> QtLinkMetadataFetcher::get(QUrl url, QHostAddress address,
                                                                   foundation::DateTime deadline) {
  if (!manager_) {
    manager_ = std::make_unique<QNetworkAccessManager>();
    // A proxy would resolve the name again, past the address check.
    manager_->setProxy(QNetworkProxy::NoProxy);
  }
  QUrl target = url;
  // Connecting to the approved address keeps the name from being resolved again between the check
  // and the connection.
  target.setHost(address.toString());
  QNetworkRequest request(target);
  request.setRawHeader("Host", hostHeader(url));
  // The certificate is checked against the link's host, not the address.
  if (url.scheme().toLower() == QLatin1String("https")) request.setPeerVerifyName(url.host());
  // Redirects are followed by fetchUncached, so each new host is checked by the policy.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("Accept", "text/html,application/xhtml+xml;q=0.9,*/*;q=0.5");
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QByteArray("Mozilla/5.0 (compatible; Tarvolt)"));

  struct Progress {
    QByteArray body;
    bool cut = false;
    bool timedOut = false;
  };
  // Shared by the read handler, the timer and this coroutine.
  auto progress = std::make_shared<Progress>();
  QNetworkReply* raw = manager_->get(request);
  // The reply is released with deleteLater on every exit path.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      raw, [](QNetworkReply* r) { r->deleteLater(); });
  QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, progress]() {
    if (progress->cut) return;
    const QByteArray chunk = raw->readAll();
    // Example: with 1,000,000 bytes held and a 100,000-byte chunk, only 48,576 are kept, reaching
    // 1,048,576 and cutting the read.
    progress->body.append(chunk.left(int(kMaxBodyBytes - progress->body.size())));
    if (progress->body.size() >= kMaxBodyBytes) {
      // The head of a page carries its metadata: the first megabyte is all that is read.
      progress->cut = true;
      raw->abort();
    }
  });
  // Lets the timer tell whether the reply is gone.
  QPointer<QNetworkReply> guard(raw);
  foundation::TimerHandle timer =
      clock_->singleShot(deadline.difference(clock_->now()), [guard, progress]() {
        // A finished reply is left alone, so a late timer cannot mark a completed hop as timed
        // out.
        if (!guard || guard->isFinished()) return;
        progress->timedOut = true;
        guard->abort();
      });
  if (!raw->isFinished()) co_await raw;
  // Stopped so the timer does not fire after this hop.
  timer.cancel();
  Hop hop;
  hop.timedOut = progress->timedOut;
  hop.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  hop.location = raw->rawHeader("Location");
  // Picks up what arrived after the last readyRead, unless the read was cut or timed out.
  if (!progress->cut && !progress->timedOut) progress->body.append(raw->readAll());
  hop.body = progress->body.left(int(kMaxBodyBytes));
  co_return hop;
}

}  // namespace platform
