#pragma once

#include <QNetworkAccessManager>
#include <chrono>
#include <memory>

#include "sdk/transport/http_transport.h"

namespace sdk {

// The transport over QNetworkAccessManager.
class QtHttpTransport : public HttpTransport {
 public:
  explicit QtHttpTransport(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  ~QtHttpTransport() override;

  QCoro::Task<HttpResponse> post(HttpRequest request) override;
  HttpResponse postBlocking(const HttpRequest& request, std::chrono::milliseconds timeout) override;

 private:
  std::chrono::milliseconds timeout_;
  // Made on first use, so it belongs to the thread that posts (the UI thread).
  std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace sdk
