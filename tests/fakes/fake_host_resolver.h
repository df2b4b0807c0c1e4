#pragma once

#include <QHash>

#include "platform/link_preview/address_policy.h"

namespace platform {

// Resolves names from a table; a name not in it has no address.
class FakeHostResolver : public HostResolver {
 public:
  void set(const QString& host, QList<QHostAddress> addresses) {
    table_[host] = std::move(addresses);
  }
  QCoro::Task<QList<QHostAddress>> resolve(QString host) override {
    lookups_.append(host);
    co_return table_.value(host);
  }
  const QStringList& lookups() const { return lookups_; }

 private:
  QHash<QString, QList<QHostAddress>> table_;
  QStringList lookups_;
};

}  // namespace platform
