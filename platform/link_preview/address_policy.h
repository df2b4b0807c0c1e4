#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {

// Turns a host name into its addresses.
class HostResolver {
 public:
  virtual ~HostResolver() = default;
  // Every address of the host; empty when it has none or the lookup failed.
  virtual QCoro::Task<QList<QHostAddress>> resolve(QString host) = 0;
};

// The system's resolver (QHostInfo).
class SystemHostResolver : public HostResolver {
 public:
  QCoro::Task<QList<QHostAddress>> resolve(QString host) override;
};

// Decides which address a link preview may connect to for a host.
class LinkAddressPolicy {
 public:
  virtual ~LinkAddressPolicy() = default;
  // The address to connect to, or nothing when the host must not be fetched.
  virtual QCoro::Task<std::optional<QHostAddress>> addressFor(QString host) = 0;
};

// Whether an address is on the public internet: not loopback, link-local, private-range,
// shared (carrier-grade NAT), unspecified, multicast, reserved or documentation space, also
// when written as an IPv4-mapped or IPv4-compatible IPv6 address.
bool isPublicAddress(const QHostAddress& address);

// Previews only reach the public internet, so a copied local address never makes the program
// send requests into the user's own network. A name is refused when any of its addresses is not
// public (it may resolve differently on the next lookup); the address returned is the one
// checked, so the connection cannot be rebound to another.
class PublicAddressPolicy : public LinkAddressPolicy {
 public:
  explicit PublicAddressPolicy(
      std::shared_ptr<HostResolver> resolver = std::make_shared<SystemHostResolver>());
  QCoro::Task<std::optional<QHostAddress>> addressFor(QString host) override;

 private:
  std::shared_ptr<HostResolver> resolver_;
};

}  // namespace platform
