/*
 * Tests SentryObservabilityService and the static Observability facade wired to a CrashReporter
 * whose transport records requests instead of sending them. The fixture builds the client from
 * crashReportOptions with a DSN and installs the service process-wide. TearDown removes the
 * service again. Events are read back by parsing the body of the last recorded request. The cases
 * cover hint allow-listing into contexts, user and breadcrumb data, beforeSend filtering, doing
 * nothing when there is no service or the DSN is empty, swallowing client failures, option
 * defaults, level mapping and the framework error handler.
 */
#include <gtest/gtest.h>

#include "corvane/core/observability/crash_report_options.h"
#include "corvane/core/observability/framework_error_handler.h"
#include "corvane/core/observability/observability.h"
#include "corvane/core/observability/sentry_observability_service.h"
#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/recording_http_transport.h"
#include "tests/support/wait.h"

using corvane::Observability;
using corvane::ObservabilityLevel;
using corvane::SentryObservabilityService;
using foundation::Json;
using foundation::runUntilDone;

namespace {

// Every capture uses this StateError; events show its text as "Bad state: paste failed".
std::exception_ptr anError() {
  return std::make_exception_ptr(foundation::StateError("paste failed"));
}

// Skips the first two newline-terminated lines of the envelope body, which hold the envelope
// header and the item header, and parses the rest as the event JSON.
Json sentEvent(const sdk::HttpRequest& request) {
  const std::string body = request.body.toStdString();
  return Json::parse(body.substr(body.find('\n', body.find('\n') + 1) + 1));
}

// The application's own client set-up, pointed at a recording transport.
class SentryObservabilityServiceTest : public ::testing::Test {
 protected:
  // The DSN is required for sending; the Off test shows that a client with an empty DSN sends
  // nothing.
  void SetUp() override {
    auto options = corvane::crashReportOptions("2.0.0+12");
    options.dsn = "https://0123456789abcdef0123456789abcdef@o1.ingest.example.com/42";
    client = std::make_shared<sdk::CrashReporter>(options, transport);
    service = std::make_shared<SentryObservabilityService>(client);
    Observability::setService(service);
  }
  // Observability holds the service process-wide, so it is reset here so that later tests start
  // without one.
  void TearDown() override { Observability::setService(nullptr); }

  // Returns a null Json when nothing was sent, so the caller's is_object assertion fails instead
  // of indexing an empty list.
  Json lastEvent() const {
    const auto requests = transport->requests();
    return requests.empty() ? Json() : sentEvent(requests.back());
  }

  std::shared_ptr<sdk::RecordingHttpTransport> transport =
      std::make_shared<sdk::RecordingHttpTransport>();
  std::shared_ptr<sdk::CrashReporter> client;
  std::shared_ptr<SentryObservabilityService> service;
};

// Only the keys "operation" and "userId" pass, matched with exact case, so "UserId" and "bloc" are
// dropped. Each kept entry is wrapped as {"value": ...}. When nothing passes, the event has no
// "contexts" key at all rather than an empty object.
TEST_F(SentryObservabilityServiceTest, OnlyAllowListedHintEntriesBecomeContexts) {
  struct Case {
    std::optional<Json> hint;
    std::optional<Json> contexts;  // nothing: the event carries none
  };
  const std::vector<Case> cases = {
      {Json{{"operation", "paste_to_app"}, {"bloc", "X"}},
       Json{{"operation", {{"value", "paste_to_app"}}}}},
      {Json{{"bloc", "ClipboardCubit"}}, std::nullopt},
      {Json::object(), std::nullopt},
      {std::nullopt, std::nullopt},
      {Json{
           {"operation", "updateSettings"}, {"userId", "u-1"}, {"UserId", "no"}, {"password", "p"}},
       Json{{"operation", {{"value", "updateSettings"}}}, {"userId", {{"value", "u-1"}}}}},
  };
  for (const auto& c : cases) {
    // Clears the transport so that lastEvent reads only this case's event.
    transport->clear();
    runUntilDone(Observability::captureException(anError(), std::nullopt, c.hint));
    const Json event = lastEvent();
    ASSERT_TRUE(event.is_object()) << (c.hint ? c.hint->dump() : "no hint");
    if (c.contexts) {
      EXPECT_EQ(event["contexts"], *c.contexts) << c.hint->dump();
    } else {
      EXPECT_FALSE(event.contains("contexts")) << (c.hint ? c.hint->dump() : "no hint");
    }
    // Filtering the hint leaves the exception text unchanged.
    EXPECT_EQ(event["exception"]["values"][0]["value"], "Bad state: paste failed");
  }
}

// Release and environment come from the options. The user carries id, email and an "ip_address" of
// "{{auto}}". The breadcrumb keeps its message, category, level and a timestamp.
TEST_F(SentryObservabilityServiceTest, ReportsCarryTheApplicationsSetUp) {
  runUntilDone(Observability::setUser("user-7", "seven@example.com"));
  runUntilDone(Observability::breadcrumb("Pasted", "clipboard", ObservabilityLevel::warning));
  runUntilDone(Observability::captureException(anError()));
  Json event = lastEvent();
  EXPECT_EQ(event["release"], "2.0.0+12");
  EXPECT_EQ(event["environment"], "production");
  EXPECT_EQ(event["user"],
            (Json{{"id", "user-7"}, {"email", "seven@example.com"}, {"ip_address", "{{auto}}"}}));
  const Json crumb = event["breadcrumbs"]["values"][0];
  EXPECT_EQ(crumb["message"], "Pasted");
  EXPECT_EQ(crumb["category"], "clipboard");
  EXPECT_EQ(crumb["level"], "warning");
  EXPECT_TRUE(crumb.contains("timestamp"));

  // After clearUser, only the "ip_address" entry is left in the user.
  runUntilDone(Observability::clearUser());
  runUntilDone(Observability::captureException(anError()));
  EXPECT_EQ(lastEvent()["user"], (Json{{"ip_address", "{{auto}}"}}));
}

// Breadcrumbs added directly on the client bypass the service, yet their data is still filtered
// when the event is sent. A crumb without data stays without a "data" key. The raw body is
// searched as well, so the dropped value appears nowhere.
TEST_F(SentryObservabilityServiceTest, BreadcrumbDataLosesKeysOffTheAllowListWhenSent) {
  client->addBreadcrumb(
      {"Signed in", "auth", {}, Json{{"email", "a@b.c"}, {"password", "hunter2"}}, {}});
  client->addBreadcrumb({"Plain", {}, {}, {}, {}});
  runUntilDone(service->captureException(anError(), std::nullopt, std::nullopt));
  const Json crumbs = lastEvent()["breadcrumbs"]["values"];
  EXPECT_EQ(crumbs[0]["data"], (Json{{"email", "a@b.c"}}));
  EXPECT_FALSE(crumbs[1].contains("data"));
  EXPECT_EQ(transport->requests().back().body.indexOf("hunter2"), -1);
}

// beforeSend is a pure function. Header names are kept case-insensitively ("ACCEPT" stays) while
// Authorization and Cookie are dropped. Breadcrumb data keys are matched with exact case ("Email"
// is dropped). User, contexts, URL and exceptions come through unchanged.
TEST(SentryBeforeSend, KeepsOnlyAllowedHeadersAndTouchesNothingElse) {
  sdk::CrashEvent event;
  event.eventId = std::string(32, 'e');
  event.user = sdk::CrashUser{"u", "e@x.y", std::nullopt};
  event.contexts = Json{{"operation", {{"value", "sync"}}}};
  event.exceptions.push_back({"E", "boom", {}});
  event.request =
      sdk::CrashRequest{"POST", "https://api.example.com",
                        std::map<std::string, std::string>{{"Authorization", "Bearer t"},
                                                           {"Content-Type", "application/json"},
                                                           {"ACCEPT", "*/*"},
                                                           {"User-Agent", "ua"},
                                                           {"Content-Length", "2"},
                                                           {"Cookie", "c"}}};
  event.breadcrumbs.push_back(
      {"a", {}, {}, Json{{"email", "e"}, {"password", "p"}, {"Email", "x"}}, {}});

  // The hint's only key is off the allow list, showing that beforeSend does not derive contexts
  // from it.
  const sdk::CrashEvent sent = SentryObservabilityService::beforeSend(event, Json{{"bloc", "X"}});
  EXPECT_EQ(*sent.request->headers,
            (std::map<std::string, std::string>{{"ACCEPT", "*/*"},
                                                {"Content-Length", "2"},
                                                {"Content-Type", "application/json"},
                                                {"User-Agent", "ua"}}));
  EXPECT_EQ(*sent.breadcrumbs[0].data, (Json{{"email", "e"}}));
  EXPECT_EQ(sent.request->url, event.request->url);
  EXPECT_EQ(sdk::toJson(sent)["user"], sdk::toJson(event)["user"]);
  EXPECT_EQ(sent.contexts, event.contexts);
  EXPECT_EQ(sent.exceptions[0].value, "boom");

  // With no headers at all, the result holds an empty map rather than an empty optional.
  event.request->headers.reset();
  EXPECT_EQ(SentryObservabilityService::beforeSend(event, {}).request->headers,
            (std::map<std::string, std::string>{}));
}

// There are two parts. With no service set, every facade call does nothing: nothing is sent, the
// client keeps its one directly added breadcrumb and has no user. Then a client with an empty DSN
// is off, and service calls neither send nor log.
TEST(SentryObservabilityServiceOff, CallsBeforeTheServiceIsSetOrWhileTheClientIsOffDoNothing) {
  auto transport = std::make_shared<sdk::RecordingHttpTransport>();
  auto options = corvane::crashReportOptions("1+1");
  options.dsn = "https://k@o1.ingest.example.com/1";
  auto client = std::make_shared<sdk::CrashReporter>(options, transport);

  Observability::setService(nullptr);
  client->addBreadcrumb({"before", {}, {}, {}, {}});
  runUntilDone(Observability::captureException(anError(), std::nullopt, Json{{"operation", "x"}}));
  runUntilDone(Observability::breadcrumb("dropped"));
  runUntilDone(Observability::setUser("u", "e"));
  runUntilDone(Observability::clearUser());
  Observability::report(anError());
  Observability::note("dropped too");
  // report and note return no task, so queued events are flushed before the transport is checked.
  foundation::flushEvents();
  EXPECT_TRUE(transport->requests().empty());
  EXPECT_EQ(client->scope().breadcrumbs().size(), 1u);
  EXPECT_FALSE(client->scope().user().has_value());

  foundation::CapturingLogSink logs;
  options.dsn.clear();
  auto off = std::make_shared<sdk::CrashReporter>(options, transport);
  // Clears the log after the off client is built, so only the service calls that follow are
  // checked for silence.
  logs.clear();
  SentryObservabilityService service(off);
  runUntilDone(service.captureException(anError(), Json{{"operation", "x"}}, std::nullopt));
  runUntilDone(service.addBreadcrumb("m", std::nullopt, ObservabilityLevel::info));
  runUntilDone(service.close());
  EXPECT_TRUE(transport->requests().empty());
  EXPECT_TRUE(logs.records().empty());
}

// The beforeSend hook throws inside the client. The service catches the error, logs exactly one
// record under its logger name with the error text, and the awaited task completes without
// throwing.
TEST(SentryObservabilityServiceFailure, AClientFailureIsLoggedAndSwallowed) {
  foundation::CapturingLogSink logs;
  auto options = corvane::crashReportOptions("1+1");
  options.dsn = "https://k@o1.ingest.example.com/1";
  options.beforeSend = [](sdk::CrashEvent, const Json&) -> sdk::CrashEvent {
    throw foundation::StateError("hook broke");
  };
  auto client = std::make_shared<sdk::CrashReporter>(
      options, std::make_shared<sdk::RecordingHttpTransport>());
  SentryObservabilityService service(client);
  EXPECT_NO_THROW(runUntilDone(service.captureException(anError(), std::nullopt, std::nullopt)));
  const auto records = logs.matching("Failed to capture exception in Sentry",
                                     SentryObservabilityService::kLoggerName);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].error, "Bad state: hook broke");
}

// The release joins version and build with "+", and becomes "unknown" without a version. The rest
// pins each option value the application sets.
TEST(CrashReportOptions, FollowTheApplicationsSetUp) {
  EXPECT_EQ(corvane::crashReportRelease("1.4.0", "22"), "1.4.0+22");
  EXPECT_EQ(corvane::crashReportRelease(std::nullopt, "22"), "unknown");
  const auto options = corvane::crashReportOptions("1.4.0+22");
  EXPECT_EQ(options.environment, "production");
  EXPECT_EQ(options.release, "1.4.0+22");
  EXPECT_EQ(options.tracesSampleRate, 0.1);
  EXPECT_FALSE(options.debug);
  EXPECT_FALSE(options.enableWindowMetricBreadcrumbs);
  EXPECT_TRUE(options.sendDefaultPii);
  EXPECT_EQ(options.maxBreadcrumbs, 50u);
  EXPECT_EQ(options.maxAttachmentSize, 1048576);
  EXPECT_TRUE(static_cast<bool>(options.beforeSend));
}

// toString gives the "ObservabilityLevel.<name>" form, and toCrashLevel maps each level to the
// crash level of the same name.
TEST(ObservabilityLevel, TextFormAndCrashLevelOfTheSameRank) {
  EXPECT_EQ(corvane::toString(ObservabilityLevel::info), "ObservabilityLevel.info");
  EXPECT_EQ(corvane::toString(ObservabilityLevel::warning), "ObservabilityLevel.warning");
  EXPECT_EQ(corvane::toCrashLevel(ObservabilityLevel::debug), sdk::CrashLevel::debug);
  EXPECT_EQ(corvane::toCrashLevel(ObservabilityLevel::error), sdk::CrashLevel::error);
  EXPECT_EQ(corvane::toCrashLevel(ObservabilityLevel::fatal), sdk::CrashLevel::fatal);
}

}  // namespace

namespace {

// The handler logs the error with the given trace and sends it through the global client created
// by init, with no Observability service installed. The frame keeps the function and the address
// as hex text; the empty file and zero line do not appear.
TEST(FrameworkErrorHandler, LogsAndReportsStraightToTheClient) {
  auto transport = std::make_shared<sdk::RecordingHttpTransport>();
  auto options = corvane::crashReportOptions("1+1");
  options.dsn = "https://k@o1.ingest.example.com/1";
  runUntilDone(sdk::CrashReporter::init(options, {}, transport));
  Observability::setService(nullptr);  // the handler does not need it
  foundation::CapturingLogSink logs;

  const auto trace = foundation::StackTrace({{"paint", "", 0, 0x42}});
  corvane::handleFrameworkError(anError(), trace);
  // Sending is asynchronous, so the test waits for a request before tearing down the global
  // client.
  test_support::waitUntil([&]() { return !transport->requests().empty(); });
  sdk::CrashReporter::resetForTesting();

  const auto lines = logs.matching("Bad state: paste failed", "");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].stackTrace, trace);
  ASSERT_EQ(transport->requests().size(), 1u);
  const Json frames =
      sentEvent(transport->requests()[0])["exception"]["values"][0]["stacktrace"]["frames"];
  EXPECT_EQ(frames, (Json::array({{{"function", "paint"}, {"instruction_addr", "0x42"}}})));
}

}  // namespace
