#pragma once

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace sdk {

// One POST: where, which headers, which bytes.
struct HttpRequest {
  QUrl url;
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // The first header of that name (compared case-insensitively), or empty.
  QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
  int status = 0;     // the HTTP status; 0 when no answer came
  std::string error;  // why no answer came; never holds the address, which may carry a secret

  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  // "HTTP 500" or the error, for log lines.
  std::string describe() const;
};

// How the service clients reach their servers; tests plug in a recording fake.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual QCoro::Task<HttpResponse> post(HttpRequest request) = 0;
  // Blocks the calling thread, on any thread, until the answer or the time-out: for the last
  // report of a process that is about to end, when the event loop may no longer run.
  virtual HttpResponse postBlocking(const HttpRequest& request,
                                    std::chrono::milliseconds timeout) = 0;
};

// The process-wide transport over the network (never destroyed: reports may be sent at exit).
std::shared_ptr<HttpTransport> defaultHttpTransport();

// Reports and feedback carry personal data: only HTTPS leaves the machine; plain HTTP is
// accepted for the loopback interface alone.
bool isAcceptableServiceUrl(const QUrl& url);

}  // namespace sdk
