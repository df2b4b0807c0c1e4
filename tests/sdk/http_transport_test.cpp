/*
 * Checks QtHttpTransport against a FakeHttpServer for asynchronous and blocking posts, unreachable
 * servers and time-outs, and checks the rule isAcceptableServiceUrl applies to service addresses.
 * The blocking tests run the server on its own thread so it can answer while the calling thread
 * waits.
 */
#include <gtest/gtest.h>

#include "foundation/async/event_loop.h"
#include "sdk/transport/http_transport.h"
#include "sdk/transport/qt_http_transport.h"
#include "tests/fakes/fake_http_server.h"

using sdk::HttpRequest;
using sdk::HttpResponse;
using test_support::FakeHttpServer;

namespace {

HttpRequest postTo(const QUrl& url) {
  HttpRequest request;
  request.url = url;
  request.headers = {{"Content-Type", "application/json"}, {"X-Custom", "one"}};
  request.body = R"({"a":1})";
  return request;
}

// One transport serves two posts. A 500 still returns its status, but ok() is true only for 202,
// and the query string stays in the request target.
TEST(QtHttpTransport, PostsHeadersAndBodyAndGivesTheStatus) {
  FakeHttpServer server;
  sdk::QtHttpTransport transport;
  for (int status : {202, 500}) {
    server.setStatus(status);
    const HttpResponse response =
        foundation::runUntilDone(transport.post(postTo(server.url("/collect?x=1"))));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.ok(), status == 202);
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/collect?x=1");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("x-custom"), "one");
  EXPECT_EQ(requests[0].body, QByteArray(R"({"a":1})"));
}

// The port of a just-destroyed server stands in for a port nothing listens on. The failure has
// status 0 and an error text, and neither the error nor describe() repeats the secret query value
// or the host.
TEST(QtHttpTransport, AnUnreachableServerGivesAnErrorThatDoesNotNameTheAddress) {
  quint16 closedPort = 0;
  {
    FakeHttpServer gone;
    closedPort = gone.port();
  }
  sdk::QtHttpTransport transport;
  const QUrl url(QString("http://127.0.0.1:%1/x?api_secret=hushhush").arg(closedPort));
  const HttpResponse response = foundation::runUntilDone(transport.post(postTo(url)));
  EXPECT_FALSE(response.ok());
  EXPECT_EQ(response.status, 0);
  EXPECT_FALSE(response.error.empty());
  EXPECT_EQ(response.error.find("hushhush"), std::string::npos);
  EXPECT_EQ(response.describe().find("127.0.0.1"), std::string::npos);
}

TEST(QtHttpTransport, BlockingPostIsAnsweredWhileTheCallerWaits) {
  FakeHttpServer server(FakeHttpServer::Thread::own);
  sdk::QtHttpTransport transport;
  const HttpResponse response =
      transport.postBlocking(postTo(server.url("/now")), std::chrono::seconds(5));
  EXPECT_TRUE(response.ok()) << response.describe();
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"a":1})"));
}

TEST(QtHttpTransport, BlockingPostGivesUpAtItsTimeOut) {
  FakeHttpServer server(FakeHttpServer::Thread::own);
  server.setSilent(true);
  sdk::QtHttpTransport transport;
  const HttpResponse response =
      transport.postBlocking(postTo(server.url("/never")), std::chrono::milliseconds(300));
  EXPECT_FALSE(response.ok());
  EXPECT_EQ(response.status, 0);
  // Given up, not refused. On a loaded machine the time may be up before the
  // request even reached the server, so whether it did is not asked.
  EXPECT_TRUE(response.error == "OperationCanceledError" || response.error == "timed out")
      << response.error;
}

TEST(ServiceUrl, OnlyHttpsLeavesTheMachine) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"https://ingest.example.com/api", true},
      {"http://ingest.example.com/api", false},
      {"http://127.0.0.1:8080/x", true},
      {"http://localhost/x", true},
      {"http://[::1]:99/x", true},
      {"http://10.0.0.1/x", false},
      {"ftp://example.com/x", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& [text, acceptable] : cases) {
    EXPECT_EQ(sdk::isAcceptableServiceUrl(QUrl(text)), acceptable) << text;
  }
}

}  // namespace
