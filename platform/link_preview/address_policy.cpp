/*
 * Decides whether a link preview may reach a host. isPublicAddress first unwraps an IPv4 address
 * carried inside an IPv6 one, then compares the address against a fixed table of non-public
 * ranges. PublicAddressPolicy checks a literal address directly; a name goes to the resolver and
 * is refused unless every returned address passes. SystemHostResolver wraps a QHostInfo lookup in
 * a QObject whose signal the coroutine awaits, and destroying that object aborts a lookup still
 * running.
 */
#include "platform/link_preview/address_policy.h"

#include <QHostInfo>
#include <QPointer>
#include <array>

#include <qcoro/qcorosignal.h>

namespace platform {

namespace {

// A network in text form and its prefix length; isPublicAddress parses it anew on each check.
struct Range {
  const char* network;
  int prefix;
};

// Everything that is not unicast on the public internet.
constexpr std::array kBlockedRanges = {
    Range{"0.0.0.0", 8},      Range{"10.0.0.0", 8},     Range{"100.64.0.0", 10},
    Range{"127.0.0.0", 8},    Range{"169.254.0.0", 16}, Range{"172.16.0.0", 12},
    Range{"192.0.0.0", 24},   Range{"192.0.2.0", 24},   Range{"192.88.99.0", 24},
    Range{"192.168.0.0", 16}, Range{"198.18.0.0", 15},  Range{"198.51.100.0", 24},
    Range{"203.0.113.0", 24}, Range{"224.0.0.0", 4},    Range{"240.0.0.0", 4},
    Range{"::", 128},         Range{"::1", 128},        Range{"64:ff9b::", 96},
    Range{"64:ff9b:1::", 48}, Range{"100::", 64},       Range{"2001::", 23},
    Range{"2001:db8::", 32},  Range{"2002::", 16},      Range{"fc00::", 7},
    Range{"fe80::", 10},      Range{"fec0::", 10},      Range{"ff00::", 8},
};

// The IPv4 address inside an IPv4-mapped (::ffff:a.b.c.d) or IPv4-compatible (::a.b.c.d)
// IPv6 address, which reach the IPv4 host.
std::optional<QHostAddress> embeddedIpv4(const QHostAddress& address) {
  if (address.protocol() != QAbstractSocket::IPv6Protocol) return std::nullopt;
  const Q_IPV6ADDR bytes = address.toIPv6Address();
  // Both the mapped and the compatible form need the first ten bytes to be zero.
  for (int i = 0; i < 10; ++i)
    if (bytes[i] != 0) return std::nullopt;
  const bool mapped = bytes[10] == 0xff && bytes[11] == 0xff;
  const bool compatible = bytes[10] == 0 && bytes[11] == 0;
  if (!mapped && !compatible) return std::nullopt;
  const quint32 v4 = (quint32(bytes[12]) << 24) | (quint32(bytes[13]) << 16) |
                     (quint32(bytes[14]) << 8) | quint32(bytes[15]);
  if (compatible && v4 <= 1) return std::nullopt;  // "::" and "::1" are IPv6's own
  return QHostAddress(v4);
}

// Completes once QHostInfo answers; the lookup is aborted if the waiter goes first.
class LookupWaiter : public QObject {
  Q_OBJECT
 public:
  explicit LookupWaiter(const QString& host) {
    // The callback's context object is this, so Qt never calls it after the waiter is gone; done_
    // records that there is nothing left to abort.
    id_ = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
      done_ = true;
      Q_EMIT finished(info);
    });
  }
  ~LookupWaiter() override {
    if (!done_) QHostInfo::abortHostLookup(id_);
  }

 Q_SIGNALS:
  void finished(QHostInfo info);

 private:
  int id_ = -1;
  bool done_ = false;
};

}  // namespace

bool isPublicAddress(const QHostAddress& address) {
  if (address.isNull()) return false;
  if (auto v4 = embeddedIpv4(address)) return isPublicAddress(*v4);
  QHostAddress plain(address);
  // The table's networks have no scope, so a scope such as the one in fe80::1%eth0 is dropped
  // before comparing.
  plain.setScopeId(QString());
  for (const Range& range : kBlockedRanges) {
    if (plain.isInSubnet(QHostAddress(QString::fromLatin1(range.network)), range.prefix))
      return false;
  }
  return true;
}

QCoro::Task<QList<QHostAddress>> SystemHostResolver::resolve(QString host) {
  // The waiter lives in the coroutine frame; if the frame is destroyed before the answer comes,
  // the waiter's destructor aborts the lookup.
  auto waiter = std::make_unique<LookupWaiter>(host);
  // The answer comes through the event loop, so connecting here, after the constructor has started
  // the lookup, still catches it.
  auto answer = qCoro(waiter.get(), &LookupWaiter::finished);
  const QHostInfo info = co_await std::move(answer);
  // A failed lookup gives an empty list, which addressFor refuses.
  if (info.error() != QHostInfo::NoError) co_return QList<QHostAddress>{};
  co_return info.addresses();
}

PublicAddressPolicy::PublicAddressPolicy(std::shared_ptr<HostResolver> resolver)
    : resolver_(std::move(resolver)) {}

QCoro::Task<std::optional<QHostAddress>> PublicAddressPolicy::addressFor(QString host) {
  QString name = host;
  // Accepts a bracketed IPv6 literal as it appears in a URL, e.g. "[::1]" becomes "::1".
  if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
    name = name.mid(1, name.size() - 2);
  QHostAddress literal;
  if (literal.setAddress(name)) {
    if (!isPublicAddress(literal)) co_return std::nullopt;
    co_return literal;
  }
  // Names the resolver itself answers with this machine, whatever DNS says.
  const QString lower = name.toLower();
  if (lower == QLatin1String("localhost") || lower.endsWith(QLatin1String(".localhost")))
    co_return std::nullopt;
  auto lookup = resolver_->resolve(name);
  const QList<QHostAddress> addresses = co_await std::move(lookup);
  if (addresses.isEmpty()) co_return std::nullopt;
  // A single non-public address refuses the whole name, even if the other addresses are public.
  for (const QHostAddress& address : addresses)
    if (!isPublicAddress(address)) co_return std::nullopt;
  // The address returned is one of those just checked, so the caller connects to a checked
  // address.
  co_return addresses.first();
}

}  // namespace platform

#include "address_policy.moc"
