/*
 * Drives WiredashFeedbackService against a real sdk FeedbackController whose HTTP goes to a
 * recording transport, so each test reads the JSON a submission sends. The controller and view
 * both sit under one root widget. A view with no such controller above it fails with "No feedback
 * client". Metadata set on the service appears as user_id and user_email in the payload until
 * cleared. Failures to show are logged under kLoggerName and not thrown. With no backend
 * configured, a self-dismissing info toast appears instead.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>

#include "corvane/core/feedback/wiredash_feedback_service.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "foundation/log/qt_messages.h"
#include "sdk/feedback/feedback_controller.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/recording_http_transport.h"
#include "tests/support/wait.h"

using corvane::WiredashFeedbackService;
using foundation::Json;
using foundation::runUntilDone;

namespace {

// Members initialise in declaration order: the transport must exist before the controller takes
// it, and root before the widgets parented to it.
class WiredashFeedbackServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<sdk::RecordingHttpTransport> transport =
      std::make_shared<sdk::RecordingHttpTransport>();
  QWidget root;
  // Parented to root, so root's destructor frees the view and the controller.
  QWidget* view = new QWidget(&root);
  sdk::FeedbackController* controller = new sdk::FeedbackController(
      &root, {"https://feedback.example.com/v1", "proj", "secret"}, transport);
  WiredashFeedbackService service;
  foundation::CapturingLogSink logs;

  // Opens the form from the view, sends a message and gives the submitted JSON.
  Json submitFromView() {
    // If showing failed, form() is null and an empty Json is returned, which the tests then see as
    // missing fields.
    runUntilDone(service.show(view));
    sdk::FeedbackForm* form = controller->form();
    if (form == nullptr) return Json();
    form->messageEdit()->setPlainText("hello");
    // Counting first lets one test submit twice and still wait for its own new request.
    const auto before = transport->requests().size();
    form->sendButton()->click();
    test_support::waitUntil([&]() { return transport->requests().size() > before; });
    // Sending is asynchronous, so after the request lands, pending events are flushed so the
    // controller finishes before the body is read.
    foundation::flushEvents();
    return Json::parse(transport->requests().back().body.toStdString());
  }
};

TEST_F(WiredashFeedbackServiceTest, ASignedInUserGoesWithTheFeedbackUntilSignOut) {
  runUntilDone(service.setMetadata(Json{{"userId", "u-1"}, {"userEmail", "u@example.com"}}));
  // setMetadata merges: userEmail is replaced and userId is kept.
  runUntilDone(service.setMetadata(Json{{"userEmail", "new@example.com"}}));
  EXPECT_EQ(service.metadata(), (Json{{"userId", "u-1"}, {"userEmail", "new@example.com"}}));
  Json sent = submitFromView();
  EXPECT_EQ(sent["user_id"], "u-1");
  EXPECT_EQ(sent["user_email"], "new@example.com");

  runUntilDone(service.clearMetadata());
  EXPECT_TRUE(service.metadata().empty());
  EXPECT_EQ(
      logs.matching("Feedback: metadata cleared", WiredashFeedbackService::kLoggerName).size(), 1u);
  sent = submitFromView();
  EXPECT_FALSE(sent.contains("user_id"));
  EXPECT_FALSE(sent.contains("user_email"));
  EXPECT_EQ(sent["message"], "hello");
}

// The metadata is the user's id and e-mail: the debug console is told its keys, and no line of
// any level carries the e-mail.
TEST_F(WiredashFeedbackServiceTest, SettingTheMetadataLogsNoEmailEvenAtTheFineLevel) {
  // Fine level is enabled everywhere and Qt messages are routed into the log, so any line leaking
  // the e-mail would be captured.
  foundation::setLogRules(foundation::LogRules("*.fine=true"));
  const QtMessageHandler previous = foundation::routeQtMessages();
  runUntilDone(service.setMetadata(Json{{"userId", "u-1"}, {"userEmail", "u@example.com"}}));
  qInstallMessageHandler(previous);
  const char* rules = std::getenv("TARVOLT_LOG_RULES");
  // Restores the handler and the rules from TARVOLT_LOG_RULES, or empty rules, so later tests are
  // not affected.
  foundation::setLogRules(foundation::LogRules(rules ? rules : ""));

  const auto set = logs.matching("Feedback: metadata set: ");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].level, foundation::LogLevel::fine);
  // Only the keys are logged, in insertion order.
  EXPECT_EQ(set[0].message, "Feedback: metadata set: userId, userEmail");
  for (const auto& record : logs.records())
    EXPECT_EQ(record.message.find("u@example.com"), std::string::npos) << record.message;
}

TEST_F(WiredashFeedbackServiceTest, ASignedOutUserSendsWithoutUserProperties) {
  const Json sent = submitFromView();
  // Exact equality rules out any extra field when no metadata is set.
  EXPECT_EQ(sent, (Json{{"project_id", "proj"}, {"environment", "prod"}, {"message", "hello"}}));
}

// Three failing shows: a view outside root, a null view, and a non-text userId. Each logs one line
// and none opens the form.
TEST_F(WiredashFeedbackServiceTest, FailuresToShowAreLoggedAndSwallowed) {
  QWidget stranger;
  runUntilDone(service.show(&stranger));
  runUntilDone(service.show(nullptr));
  runUntilDone(service.setMetadata(Json{{"userId", 42}}));
  runUntilDone(service.show(view));
  EXPECT_EQ(controller->form(), nullptr);
  const auto failures =
      logs.matching("Feedback error showing UI: ", WiredashFeedbackService::kLoggerName);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].message.find("No feedback client"), std::string::npos);
  EXPECT_NE(failures[2].message.find("\"userId\" is not text"), std::string::npos);
}

TEST(WiredashFeedbackServiceOff, ABuildWithoutTheServiceSaysSoInsteadOfOpeningNothing) {
  auto clock = std::make_shared<foundation::FakeClock>();
  QWidget root;
  root.resize(800, 500);
  auto* view = new QWidget(&root);
  // A controller with empty settings and no transport is disabled, which drives the service's
  // not-available path.
  auto* controller = new sdk::FeedbackController(&root, {}, nullptr);
  ASSERT_FALSE(controller->isEnabled());
  WiredashFeedbackService service(Json::object(), clock);
  runUntilDone(service.show(view));
  EXPECT_EQ(controller->form(), nullptr);
  const auto toasts = corvane::ToastOverlay::shown(view);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0]->kind(), corvane::ToastKind::info);
  QString text;
  // The toast's text may span several labels, so they are concatenated before the check.
  for (QLabel* l : toasts[0]->findChildren<QLabel*>()) text += l->text();
  EXPECT_TRUE(text.contains("Feedback is not available in this build of Tarvolt"))
      << text.toStdString();
  // Six seconds on the fake clock is past the toast's lifetime, and the flush lets its removal
  // run.
  clock->advance(std::chrono::seconds(6));
  foundation::flushEvents();
  EXPECT_TRUE(corvane::ToastOverlay::shown(view).empty()) << "it goes by itself";
}

}  // namespace
