#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "foundation/json/json.h"

namespace sdk::backend {

struct BackendReply {
  int status = 0;     // 0 when no answer came
  std::string error;  // why no answer came (an enum name: never the address)
  QByteArray body;

  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  bool answered() const { return status != 0; }
  // The body as JSON, or null when it is not JSON.
  foundation::Json json() const;
  // "HTTP 400: <message of the body>" or the network error; never a header or token.
  std::string describe() const;
};

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// Requests to the backend over QNetworkAccessManager, awaited through QCoro on the UI thread.
class BackendHttp {
 public:
  explicit BackendHttp(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  ~BackendHttp();

  QCoro::Task<BackendReply> get(QUrl url, Headers headers);
  QCoro::Task<BackendReply> post(QUrl url, Headers headers, QByteArray body);

 private:
  QCoro::Task<BackendReply> send(QByteArray verb, QUrl url, Headers headers, QByteArray body);

  std::chrono::milliseconds timeout_;
  std::unique_ptr<QNetworkAccessManager> manager_;  // made on first use, on the UI thread
};

}  // namespace sdk::backend
