#pragma once

#include <mutex>
#include <vector>

#include "sdk/transport/http_transport.h"

namespace sdk {

// A transport that keeps every request and answers a fixed response, for tests.
class RecordingHttpTransport : public HttpTransport {
 public:
  QCoro::Task<HttpResponse> post(HttpRequest request) override;
  HttpResponse postBlocking(const HttpRequest& request, std::chrono::milliseconds timeout) override;

  void setResponse(HttpResponse response);
  std::vector<HttpRequest> requests() const;
  int blockingPosts() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  HttpResponse response_{200, {}};
  std::vector<HttpRequest> requests_;
  int blockingPosts_ = 0;
};

}  // namespace sdk
