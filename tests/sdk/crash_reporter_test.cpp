/*
 * Tests the crash reporter end to end: reading a DSN into an ingest address, the exact envelope
 * bytes, what a captured exception carries from scope, options and breadcrumbs, and how the client
 * behaves when off, refused, closed or terminated. Most tests give the client a
 * RecordingHttpTransport and a FakeClock, then read the one posted body back with parseEnvelope.
 * The close tests use a real QtHttpTransport against a FakeHttpServer, and the death tests wrap
 * that transport in AnnouncingTransport. CrashReporterInit resets the process-wide reporter after
 * each test so that init can run again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/crash_reporter/crash_reporter.h"
#include "sdk/crash_reporter/dsn.h"
#include "sdk/crash_reporter/envelope.h"
#include "sdk/transport/qt_http_transport.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_http_server.h"
#include "tests/fakes/recording_http_transport.h"

using foundation::DateTime;
using foundation::Json;
using foundation::runUntilDone;
using sdk::CrashReporter;
using sdk::CrashReporterOptions;
using test_support::FakeHttpServer;

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Built from kKey so tests can search for the key in headers, envelopes and logs; the last path
// segment is project 42, which reappears in the ingest URL.
std::string testDsn() { return std::string("https://") + kKey + "@o1.ingest.example.com/42"; }

// One decoded envelope: the first-line header, the item header, the raw payload text, and that
// payload parsed as the event.
struct Envelope {
  Json header;
  Json item;
  std::string payload;
  Json event;
};

// Splits the body at its first two newlines, so the payload is everything after the second and
// must be the single event item; the raw payload is kept so its byte size can be compared with the
// item header's length.
Envelope parseEnvelope(const QByteArray& body) {
  const std::string text = body.toStdString();
  const auto first = text.find('\n');
  const auto second = text.find('\n', first + 1);
  Envelope e;
  e.header = Json::parse(text.substr(0, first));
  e.item = Json::parse(text.substr(first + 1, second - first - 1));
  e.payload = text.substr(second + 1);
  e.event = Json::parse(e.payload);
  return e;
}

// Options resembling an app's; the breadcrumb test overruns the limit of 50 with 60, and the hint
// test turns sendDefaultPii off again.
CrashReporterOptions appLikeOptions(std::string dsn) {
  CrashReporterOptions options;
  options.dsn = std::move(dsn);
  options.release = "1.2.0+7";
  options.sendDefaultPii = true;
  options.maxBreadcrumbs = 50;
  return options;
}

// Each usable DSN yields /api/<project>/envelope/ on the same scheme, host and port, with any path
// before the project kept, so /prefix/7/ becomes /prefix/api/7/envelope/. Plain HTTP is accepted
// only for a loopback host, and a missing key or project makes parse return nothing.
TEST(Dsn, ReadsKeyHostAndProjectAndGivesTheIngestAddress) {
  struct Case {
    std::string text;
    std::optional<std::string> envelopeUrl;  // nothing: not usable
    std::string key;
  };
  const std::vector<Case> cases = {
      {testDsn(), "https://o1.ingest.example.com/api/42/envelope/", kKey},
      {"https://k@host.example.com:8443/7", "https://host.example.com:8443/api/7/envelope/", "k"},
      {"https://k@host.example.com/prefix/7/", "https://host.example.com/prefix/api/7/envelope/",
       "k"},
      {"http://k@127.0.0.1:9000/3", "http://127.0.0.1:9000/api/3/envelope/", "k"},
      {"http://k@host.example.com/3", std::nullopt, ""},  // plain HTTP off the machine
      {"https://host.example.com/3", std::nullopt, ""},   // no public key
      {"https://k@host.example.com/", std::nullopt, ""},  // no project
      {"not a dsn", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto dsn = sdk::Dsn::parse(c.text);
    // Checked before dereferencing, so an unexpected nullopt fails this case instead of reading an
    // empty optional.
    ASSERT_EQ(dsn.has_value(), c.envelopeUrl.has_value()) << c.text;
    if (!dsn) continue;
    EXPECT_EQ(dsn->envelopeUrl().toString().toStdString(), *c.envelopeUrl) << c.text;
    EXPECT_EQ(dsn->publicKey, c.key);
    // The text is kept verbatim; the envelope header later repeats it as its dsn field.
    EXPECT_EQ(dsn->text, c.text);
  }
}

// Pins the exact bytes: the header, then the item header with the payload length, then the event.
// Field order, millisecond formatting (89 ms becomes .089Z, a whole second .000Z) and omitted
// empty fields all count.
TEST(Envelope, GoldenVector) {
  sdk::CrashEvent event;
  event.eventId = "0123456789abcdef0123456789abcdef";
  event.timestamp = DateTime::utc(2025, 3, 4, 5, 6, 7, 89);
  event.release = "1.2.0+7";
  event.environment = "production";
  event.user = sdk::CrashUser{"u1", "a@b.c", "{{auto}}"};
  event.contexts = Json{{"operation", {{"value", "paste_to_app"}}}};
  event.breadcrumbs.push_back(sdk::CrashBreadcrumb{"opened", "ui", sdk::CrashLevel::info,
                                                   Json{{"screen", "home"}},
                                                   DateTime::utc(2025, 3, 4, 5, 6, 0)});
  // Recorded innermost first; sent oldest first.
  event.exceptions.push_back(sdk::CrashException{
      "foundation::StateError", "Bad state: x",
      foundation::StackTrace({{"inner", "", 0, 0x10}, {"outer", "lib.so", 12, 0x20}})});

  // sent_at comes from this third argument, one second after the event timestamp, while timestamp
  // stays 05:06:07.089.
  const QByteArray envelope =
      sdk::encodeEnvelope(event, testDsn(), DateTime::utc(2025, 3, 4, 5, 6, 8));

  const std::string expected =
      R"({"event_id":"0123456789abcdef0123456789abcdef","sent_at":"2025-03-04T05:06:08.000Z",)"
      R"("dsn":"https://0123456789abcdef0123456789abcdef@o1.ingest.example.com/42"})"
      "\n"
      R"({"type":"event","length":655})"
      "\n"
      R"({"event_id":"0123456789abcdef0123456789abcdef","timestamp":"2025-03-04T05:06:07.089Z",)"
      R"("platform":"native","level":"error","release":"1.2.0+7","environment":"production",)"
      R"("user":{"id":"u1","email":"a@b.c","ip_address":"{{auto}}"},)"
      R"("contexts":{"operation":{"value":"paste_to_app"}},)"
      R"("breadcrumbs":{"values":[{"timestamp":"2025-03-04T05:06:00.000Z","message":"opened",)"
      R"("category":"ui","level":"info","data":{"screen":"home"}}]},)"
      R"("exception":{"values":[{"type":"foundation::StateError","value":"Bad state: x",)"
      R"("stacktrace":{"frames":[{"function":"outer","filename":"lib.so","lineno":12,)"
      R"("instruction_addr":"0x20"},{"function":"inner","instruction_addr":"0x10"}]}}]}})";
  EXPECT_EQ(envelope.toStdString(), expected);
}

// An invalid byte in the exception text must not break the envelope: the payload still parses as
// JSON, and its byte size still matches the item header.
TEST(Envelope, TextThatIsNotUtf8StillGivesAReport) {
  sdk::CrashEvent event;
  event.eventId = std::string(32, 'a');
  event.exceptions.push_back(sdk::CrashException{"E", "bad \xff byte", {}});
  const Envelope e = parseEnvelope(sdk::encodeEnvelope(event, testDsn(), DateTime::nowUtc()));
  // Length is the payload's byte count after whatever encoding the invalid byte received, so this
  // checks that the two agree.
  EXPECT_EQ(e.item["length"], e.payload.size());
  EXPECT_EQ(e.event["exception"]["values"][0]["type"], "E");
}

// Each test gets a fresh recording transport and a fake clock shared with the client, so posted
// bodies and breadcrumb times can be read back.
class CrashReporterTest : public ::testing::Test {
 protected:
  std::shared_ptr<sdk::RecordingHttpTransport> transport =
      std::make_shared<sdk::RecordingHttpTransport>();
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();

  std::shared_ptr<CrashReporter> makeClient(CrashReporterOptions options) {
    return std::make_shared<CrashReporter>(std::move(options), transport, clock);
  }
  // Expects exactly one posted request and parses the last one; the empty body is substituted only
  // so that a failed count does not also index an empty list.
  Envelope onlyEnvelope() {
    const auto requests = transport->requests();
    EXPECT_EQ(requests.size(), 1u);
    return parseEnvelope(requests.empty() ? QByteArray() : requests.back().body);
  }
};

// Sixty breadcrumbs against a limit of 50 leave crumbs 10 through 59, oldest first.
TEST_F(CrashReporterTest, AReportCarriesScopeReleaseAndTheLatestFiftyBreadcrumbs) {
  auto client = makeClient(appLikeOptions(testDsn()));
  client->configureScope([](sdk::CrashScope& scope) {
    scope.setUser(sdk::CrashUser{"user-1", "user@example.com", std::nullopt});
    scope.setContext("operation", "load");
    scope.setContext("device", Json{{"model", "x"}});
  });
  // Breadcrumbs are given no timestamp, so they are stamped from the fake clock. The clock is
  // never advanced, so the last one's time equals clock->now().
  for (int i = 0; i < 60; ++i)
    client->addBreadcrumb({"crumb " + std::to_string(i), {}, {}, {}, {}});

  std::exception_ptr error;
  // Thrown and caught so that the exception_ptr carries the stack trace that stackTraceOf reads
  // back below.
  try {
    throw foundation::StateError("broken");
  } catch (...) {
    error = std::current_exception();
  }
  // The returned id is the 32-character event id, and it must match both the envelope header and
  // the event.
  const std::string id = runUntilDone(client->captureException(error));

  const auto request = transport->requests().at(0);
  EXPECT_EQ(request.url.toString().toStdString(), "https://o1.ingest.example.com/api/42/envelope/");
  // The auth header carries protocol version 7, the DSN's public key and the client name.
  EXPECT_EQ(request.header("X-Sentry-Auth").toStdString(),
            std::string("Sentry sentry_version=7, sentry_key=") + kKey +
                ", sentry_client=tarvolt.crash_reporter/1.0.0");
  EXPECT_EQ(request.header("Content-Type"), "application/x-sentry-envelope");

  const Envelope e = onlyEnvelope();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(e.header["event_id"], id);
  EXPECT_EQ(e.header["dsn"], testDsn());
  EXPECT_EQ(e.item, (Json{{"type", "event"}, {"length", e.payload.size()}}));
  EXPECT_EQ(e.event["event_id"], id);
  EXPECT_EQ(e.event["release"], "1.2.0+7");
  EXPECT_EQ(e.event["environment"], "production");
  EXPECT_EQ(e.event["platform"], "native");
  EXPECT_EQ(e.event["level"], "error");
  // No IP was given to setUser; with these options the event still carries ip_address as {{auto}}.
  EXPECT_EQ(e.event["user"],
            (Json{{"id", "user-1"}, {"email", "user@example.com"}, {"ip_address", "{{auto}}"}}));
  // A string context is wrapped as {value: ...}, while a JSON object is sent as is.
  EXPECT_EQ(e.event["contexts"],
            (Json{{"operation", {{"value", "load"}}}, {"device", {{"model", "x"}}}}));
  const Json& crumbs = e.event["breadcrumbs"]["values"];
  ASSERT_EQ(crumbs.size(), 50u);
  EXPECT_EQ(crumbs.front()["message"], "crumb 10");
  EXPECT_EQ(crumbs.back()["message"], "crumb 59");
  EXPECT_EQ(crumbs.back()["timestamp"], clock->now().toIso8601String());

  const Json& exception = e.event["exception"]["values"][0];
  EXPECT_EQ(exception["type"], "foundation::StateError");
  // StateError's message gains the Bad state: prefix, as in the golden vector.
  EXPECT_EQ(exception["value"], "Bad state: broken");
  const auto recorded = foundation::stackTraceOf(error).frames();
  const Json& frames = exception["stacktrace"]["frames"];
  ASSERT_EQ(frames.size(), recorded.size());
  ASSERT_FALSE(recorded.empty());
  // Frames are sent in reverse of the recorded order: the first frame sent is the last one
  // recorded.
  EXPECT_EQ(frames.front()["function"], recorded.back().function);
  EXPECT_EQ(frames.back()["function"], recorded.front().function);
}

// A scope callback passed to captureException applies to that event only, and the hint reaches
// beforeSend without being sent.
TEST_F(CrashReporterTest, PerEventScopeAndHintStayWithTheirEvent) {
  Json seenHint;
  auto options = appLikeOptions(testDsn());
  options.sendDefaultPii = false;
  // Records the hint and returns the event unchanged, so only the hint's delivery is observed.
  options.beforeSend = [&seenHint](sdk::CrashEvent event, const Json& hint) {
    seenHint = hint;
    return event;
  };
  auto client = makeClient(options);
  runUntilDone(client->captureException(
      std::make_exception_ptr(std::runtime_error("x")), std::nullopt,
      [](sdk::CrashScope& scope) { scope.setContext("operation", "paste_to_app"); },
      Json{{"operation", "paste_to_app"}, {"private_hint", "zzz-hint"}}));

  const Envelope e = onlyEnvelope();
  EXPECT_EQ(e.event["contexts"], (Json{{"operation", {{"value", "paste_to_app"}}}}));
  EXPECT_FALSE(e.event.contains("user"));  // no user and no personal information
  EXPECT_EQ(e.event["exception"]["values"][0]["type"], "std::runtime_error");
  EXPECT_EQ(seenHint["private_hint"], "zzz-hint");
  // The hint's marker appears nowhere in the posted body.
  EXPECT_EQ(transport->requests()[0].body.indexOf("zzz-hint"), -1);
  // The per-event context did not leak into the client's own scope.
  EXPECT_TRUE(client->scope().contexts().empty());
}

// An empty DSN and a plain-HTTP remote DSN both turn the client off. Every call then does nothing:
// no request, no stored breadcrumb, an empty id and false from captureUncaught. Exactly one log
// line is written, and it does not contain the DSN's key.
TEST_F(CrashReporterTest, WithoutAUsableDsnItIsOffSaysSoOnceAndNeverNamesTheDsn) {
  for (const std::string& dsn :
       {std::string(), std::string("http://leakykey@remote.example.com/1")}) {
    // Declared inside the loop so that each DSN's log lines are counted on their own.
    foundation::CapturingLogSink logs;
    auto client = makeClient(appLikeOptions(dsn));
    EXPECT_FALSE(client->isEnabled());
    client->addBreadcrumb({"x", {}, {}, {}, {}});
    client->configureScope([](sdk::CrashScope& scope) { scope.setContext("a", 1); });
    EXPECT_TRUE(
        runUntilDone(client->captureException(std::make_exception_ptr(std::runtime_error("e"))))
            .empty());
    EXPECT_FALSE(client->captureUncaught(std::make_exception_ptr(std::runtime_error("e")), {}));
    EXPECT_TRUE(transport->requests().empty());
    EXPECT_TRUE(client->scope().breadcrumbs().empty());
    const auto records = logs.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].message.find("Crash reporting is off"), std::string::npos);
    EXPECT_EQ(records[0].message.find("leakykey"), std::string::npos);
  }
}

// An HTTP 429 answer yields an empty id and one log line naming the status, and no log record
// contains the key.
TEST_F(CrashReporterTest, ARefusedReportIsLoggedWithoutTheDsn) {
  foundation::CapturingLogSink logs;
  transport->setResponse({429, {}});
  auto client = makeClient(appLikeOptions(testDsn()));
  EXPECT_TRUE(
      runUntilDone(client->captureException(std::make_exception_ptr(std::runtime_error("e"))))
          .empty());
  ASSERT_EQ(logs.matching("Crash report was not delivered: HTTP 429").size(), 1u);
  for (const auto& r : logs.records()) EXPECT_EQ(r.message.find(kKey), std::string::npos);
}

// Plain HTTP passes here because the host is loopback. The project is 5, which the server sees as
// /api/5/envelope/.
CrashReporterOptions optionsFor(const FakeHttpServer& server, std::chrono::milliseconds timeout) {
  auto options = appLikeOptions("http://" + std::string(kKey) +
                                "@127.0.0.1:" + std::to_string(server.port()) + "/5");
  options.shutdownTimeout = timeout;
  return options;
}

// close waits for a capture already under way, then turns the client off, so a later capture
// returns an empty id and sends nothing.
TEST(CrashReporterClose, WaitsForReportsOnTheirWayThenTakesNoMore) {
  FakeHttpServer server;
  auto client = std::make_shared<CrashReporter>(optionsFor(server, std::chrono::seconds(5)),
                                                std::make_shared<sdk::QtHttpTransport>());
  // Not awaited yet, so the request is still in flight when close is called.
  auto pending = client->captureException(std::make_exception_ptr(std::runtime_error("late")));
  runUntilDone(client->close());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/api/5/envelope/");
  // The pending capture completed with a 32-character id.
  EXPECT_EQ(runUntilDone(std::move(pending)).size(), 32u);

  EXPECT_FALSE(client->isEnabled());
  EXPECT_TRUE(
      runUntilDone(client->captureException(std::make_exception_ptr(std::runtime_error("x"))))
          .empty());
  EXPECT_EQ(server.requests().size(), 1u);
}

// Against a server that never answers, close returns after the 200 ms shutdownTimeout and the
// client is off, but the capture itself ends only when the connection drops.
TEST(CrashReporterClose, GivesUpOnASilentServerAtItsTimeOut) {
  auto server = std::make_unique<FakeHttpServer>();
  server->setSilent(true);
  auto client = std::make_shared<CrashReporter>(optionsFor(*server, std::chrono::milliseconds(200)),
                                                std::make_shared<sdk::QtHttpTransport>());
  auto pending = client->captureException(std::make_exception_ptr(std::runtime_error("stuck")));
  runUntilDone(client->close());
  EXPECT_FALSE(client->isEnabled());
  server.reset();  // the connection drops and the capture ends
  // The dropped connection leaves the capture with an empty id.
  EXPECT_TRUE(runUntilDone(std::move(pending)).empty());
}

// init installs a process-wide reporter reached through current(); TearDown resets it so each test
// starts without one.
class CrashReporterInit : public ::testing::Test {
 protected:
  void TearDown() override { CrashReporter::resetForTesting(); }
  std::shared_ptr<sdk::RecordingHttpTransport> transport =
      std::make_shared<sdk::RecordingHttpTransport>();
};

// Yields once so the throw happens after the runner has suspended on the event loop, not inside
// the call that started it.
QCoro::Task<void> failingRunner() {
  auto yielding = foundation::yieldToEventLoop();
  co_await std::move(yielding);
  throw foundation::StateError("start-up failed");
}

QCoro::Task<void> failingTask() {
  auto yielding = foundation::yieldToEventLoop();
  co_await std::move(yielding);
  throw std::runtime_error("lost in a detached task");
}

// The runner's error and a detached task's error both go out as fatal events through postBlocking,
// in that order.
TEST_F(CrashReporterInit, ErrorsNothingCaughtAreSentAtOnceAsFatal) {
  runUntilDone(CrashReporter::init(appLikeOptions(testDsn()), &failingRunner, transport));
  ASSERT_NE(CrashReporter::current(), nullptr);
  EXPECT_TRUE(CrashReporter::current()->isEnabled());

  // flushEvents lets the detached task resume and throw.
  foundation::detach(failingTask(), "Cleanup");
  foundation::flushEvents();

  // Two blocking posts mean that neither report went through the asynchronous post.
  EXPECT_EQ(transport->blockingPosts(), 2);
  const auto requests = transport->requests();
  ASSERT_EQ(requests.size(), 2u);
  const Json runner = parseEnvelope(requests[0].body).event;
  const Json detached = parseEnvelope(requests[1].body).event;
  EXPECT_EQ(runner["level"], "fatal");
  EXPECT_EQ(runner["exception"]["values"][0]["value"], "Bad state: start-up failed");
  EXPECT_EQ(detached["level"], "fatal");
  EXPECT_EQ(detached["exception"]["values"][0]["value"], "lost in a detached task");
}

// With an empty DSN the runner is still invoked, and uncaught errors produce no requests.
TEST_F(CrashReporterInit, WhenOffTheRunnerStillRunsAndNothingIsSent) {
  bool ran = false;
  // Returns the yield task directly instead of being a coroutine, so ran is set as soon as init
  // calls the runner.
  auto runner = [&ran]() -> QCoro::Task<void> {
    ran = true;
    return foundation::yieldToEventLoop();
  };
  runUntilDone(CrashReporter::init(appLikeOptions(""), runner, transport));
  EXPECT_TRUE(ran);
  foundation::detach(failingTask(), "Cleanup");
  foundation::flushEvents();
  EXPECT_TRUE(transport->requests().empty());
}

// Reports what the blocking send achieved on stderr, which the death test reads.
class AnnouncingTransport : public sdk::HttpTransport {
 public:
  // Holds the server by reference, so the server must outlive this transport.
  explicit AnnouncingTransport(const FakeHttpServer& server) : server_(server) {}
  QCoro::Task<sdk::HttpResponse> post(sdk::HttpRequest request) override {
    return real_.post(std::move(request));
  }
  sdk::HttpResponse postBlocking(const sdk::HttpRequest& request,
                                 std::chrono::milliseconds timeout) override {
    // The real blocking post runs first, so the count below sees whatever the server had received
    // by the time the post returned or gave up.
    const sdk::HttpResponse response = real_.postBlocking(request, timeout);
    std::size_t reports = 0;
    for (const auto& r : server_.requests()) reports += r.body.contains("boom at exit") ? 1 : 0;
    // Written to stderr because the death test matches against the dying process's stderr.
    std::fprintf(stderr, "report answered: %s; server has %zu report(s)\n",
                 response.describe().c_str(), reports);
    return response;
  }

 private:
  const FakeHttpServer& server_;
  sdk::QtHttpTransport real_;
};

// Runs in the death test's child process. The server answers from its own thread because the main
// thread blocks in postBlocking, and std::terminate is called while the exception is still being
// handled.
void terminateAfterReporting(bool silentServer) {
  FakeHttpServer server(FakeHttpServer::Thread::own);
  server.setSilent(silentServer);
  runUntilDone(CrashReporter::init(optionsFor(server, std::chrono::milliseconds(500)), {},
                                   std::make_shared<AnnouncingTransport>(server)));
  try {
    throw std::runtime_error("boom at exit");
  } catch (...) {
    std::terminate();
  }
}

TEST(CrashReporterDeathTest, TerminateDeliversTheReportBeforeTheProcessEnds) {
  // The threadsafe style re-executes the test binary for the child, which gtest advises when
  // threads exist, such as the server's own thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Matches the line the transport prints, showing that the report was answered before the process
  // died.
  EXPECT_DEATH(terminateAfterReporting(false), "report answered: HTTP 200; server has 1 report");
}

TEST(CrashReporterDeathTest, TerminateWaitsNoLongerThanTheTimeOutForASilentServer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The server receives the request but never answers, so the blocking post ends by cancellation
  // or time-out at the 500 ms shutdownTimeout, while the server still holds one report.
  EXPECT_DEATH(terminateAfterReporting(true),
               "report answered: (OperationCanceledError|timed out); server has 1 report");
}

}  // namespace
