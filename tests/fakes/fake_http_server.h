#pragma once

#include <QByteArray>
#include <QUrl>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/wait.h"

namespace test_support {

struct RecordedHttpRequest {
  std::string method;
  std::string target;                          // path and query, as sent
  std::map<std::string, std::string> headers;  // names in lower case
  QByteArray body;

  std::string header(const std::string& lowerCaseName) const;
};

// Takes one complete request off the front of what a connection has sent, or nothing while
// it is incomplete.
std::optional<RecordedHttpRequest> takeHttpRequest(QByteArray& buffer);

// An answer of a handler: status, extra headers, body.
struct FakeHttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  QByteArray body;
};

// A small HTTP server on 127.0.0.1 (a free port) that records every request and answers each
// with a fixed status. On its own thread it also answers while the test's thread is blocked.
class FakeHttpServer {
 public:
  enum class Thread { caller, own };

  explicit FakeHttpServer(Thread thread = Thread::caller);
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  quint16 port() const;
  // "http://127.0.0.1:<port><pathAndQuery>".
  QUrl url(const std::string& pathAndQuery = "/") const;

  void setStatus(int status);
  // The body of every answer (empty by default).
  void setBody(QByteArray body);
  // Answers each request with what the handler gives (on the server's thread), in place of the
  // fixed status.
  void setHandler(std::function<FakeHttpResponse(const RecordedHttpRequest&)> handler);
  // Reads requests but never answers them.
  void setSilent(bool silent);

  std::vector<RecordedHttpRequest> requests() const;
  // Runs the caller's event loop until `count` requests have come or the time is up.
  bool waitForRequests(std::size_t count, int timeoutMs = test_support::kWaitMs) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
