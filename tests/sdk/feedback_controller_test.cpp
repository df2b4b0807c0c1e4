/*
 * Drives the feedback controller through its real form, using a QtHttpTransport against a
 * FakeHttpServer. The tests cover sending with trimming and user properties, failed sends, e-mail
 * checks, reopening and cancelling, the unconfigured case and lookup from a view. Each controller
 * is created on the fixture's root widget, and FeedbackController::of finds it from a widget
 * nested below root. openForm awaits show() and then returns form(), which is null when the
 * controller is off.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "foundation/async/event_loop.h"
#include "foundation/json/json.h"
#include "foundation/log/log.h"
#include "sdk/feedback/feedback_controller.h"
#include "sdk/transport/qt_http_transport.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_http_server.h"
#include "tests/support/wait.h"

using foundation::Json;
using sdk::FeedbackController;
using sdk::FeedbackForm;
using test_support::FakeHttpServer;

namespace {

constexpr const char* kSecret = "Ab11Vt28Ys56Bs24Gd98Bk59Ce49Hk33";

class FeedbackControllerTest : public ::testing::Test {
 protected:
  FakeHttpServer server;
  foundation::CapturingLogSink logs;
  QWidget root;
  // Two levels below root, so lookup must walk more than one parent; root owns both widgets
  // through Qt's parent chain.
  QWidget* child = new QWidget(new QWidget(&root));

  // When unconfigured the options stay default-constructed, which the off test expects to disable
  // the controller.
  FeedbackController* makeController(bool configured = true) {
    sdk::FeedbackOptions options;
    if (configured) {
      options = {server.url("/v1/feedback").toString().toStdString(), "proj-1", kSecret};
    }
    return new FeedbackController(&root, options, std::make_shared<sdk::QtHttpTransport>());
  }

  static FeedbackForm* openForm(FeedbackController* controller) {
    foundation::runUntilDone(controller->show());
    return controller->form();
  }

  static void fill(FeedbackForm* form, const QString& message, const QString& email) {
    form->messageEdit()->setPlainText(message);
    form->emailEdit()->setText(email);
  }

  // Runs the event loop, deferred deletions included, until the form is gone.
  static bool formCloses(FeedbackController* controller) {
    return test_support::waitUntil([controller]() {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return controller->form() == nullptr;
    });
  }
};

// Message and e-mail are trimmed, user properties go with the first form only, and the secret
// travels only in the authorization header.
TEST_F(FeedbackControllerTest, TheFormSendsTheMessageWithTheUserPropertiesOnce) {
  auto* controller = makeController();
  EXPECT_EQ(FeedbackController::of(child), controller);
  controller->setUserProperties("user-1", "user@example.com");

  FeedbackForm* form = openForm(controller);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isModal());
  EXPECT_FALSE(form->sendButton()->isEnabled());  // nothing written yet
  fill(form, "  Please add a dark mode  ", " reply@example.com ");
  form->sendButton()->click();
  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_TRUE(formCloses(controller));

  // The next form speaks for nobody until it is told otherwise.
  form = openForm(controller);
  fill(form, "Second", "");
  form->sendButton()->click();
  ASSERT_TRUE(server.waitForRequests(2));

  const auto requests = server.requests();
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/feedback");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("authorization"), std::string("Bearer ") + kSecret);
  // environment is prod although no option set it.
  EXPECT_EQ(Json::parse(requests[0].body.toStdString()),
            (Json{{"project_id", "proj-1"},
                  {"environment", "prod"},
                  {"message", "Please add a dark mode"},
                  {"email", "reply@example.com"},
                  {"user_id", "user-1"},
                  {"user_email", "user@example.com"}}));
  EXPECT_EQ(Json::parse(requests[1].body.toStdString()),
            (Json{{"project_id", "proj-1"}, {"environment", "prod"}, {"message", "Second"}}));
  // The secret must not appear in any body.
  for (const auto& r : requests) EXPECT_EQ(r.body.indexOf(kSecret), -1);
}

// A 503 answer keeps the same form open with its text, re-enables sending and shows an error; the
// log names the status but not the secret.
TEST_F(FeedbackControllerTest, AFailedSubmissionKeepsTheFormOpenWithItsText) {
  server.setStatus(503);
  auto* controller = makeController();
  FeedbackForm* form = openForm(controller);
  fill(form, "Crashes on paste", "");
  form->sendButton()->click();
  ASSERT_TRUE(server.waitForRequests(1));
  // Sending is re-enabled only after the failed answer arrives, so waiting for it orders the
  // checks below.
  ASSERT_TRUE(test_support::waitUntil([form]() { return form->sendButton()->isEnabled(); }));
  EXPECT_EQ(controller->form(), form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->messageEdit()->toPlainText(), "Crashes on paste");
  EXPECT_EQ(form->statusLabel()->text(), "Your feedback could not be sent. Please try again.");
  EXPECT_TRUE(logs.contains("Feedback was not delivered: HTTP 503"));
  for (const auto& r : logs.records()) EXPECT_EQ(r.message.find(kSecret), std::string::npos);
}

// A badly shaped address stops submission in the form itself; flushEvents is enough because no
// network wait is involved.
TEST_F(FeedbackControllerTest, AnImplausibleEmailIsNotSent) {
  auto* controller = makeController();
  FeedbackForm* form = openForm(controller);
  fill(form, "Hello", "not-an-address");
  form->sendButton()->click();
  foundation::flushEvents();
  EXPECT_EQ(form->statusLabel()->text(), "Please enter a valid e-mail address.");
  EXPECT_TRUE(server.requests().empty());
}

// show while a form is open returns that form and creates no second one. Cancelling clears form()
// at once, and user properties set earlier do not reach the next form's request.
TEST_F(FeedbackControllerTest, ASecondShowRaisesTheOpenFormAndACancelledOneIsForgotten) {
  auto* controller = makeController();
  controller->setUserProperties("user-1", std::nullopt);
  FeedbackForm* first = openForm(controller);
  EXPECT_EQ(openForm(controller), first);
  EXPECT_EQ(root.window()->findChildren<FeedbackForm*>().size(), 1);

  first->findChild<QPushButton*>("feedbackCancel")->click();
  EXPECT_EQ(controller->form(), nullptr);
  FeedbackForm* second = openForm(controller);
  ASSERT_NE(second, nullptr);
  fill(second, "After cancel", "");
  second->sendButton()->click();
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_FALSE(Json::parse(server.requests()[0].body.toStdString()).contains("user_id"));
}

// Repeated shows and a submit are all refused, yet only one log record is written.
TEST_F(FeedbackControllerTest, WithoutItsSettingsItIsOffAndSaysSoOnce) {
  auto* controller = makeController(false);
  EXPECT_FALSE(controller->isEnabled());
  EXPECT_EQ(openForm(controller), nullptr);
  EXPECT_EQ(openForm(controller), nullptr);
  EXPECT_FALSE(foundation::runUntilDone(controller->submit("x", "")));
  EXPECT_EQ(logs.records().size(), 1u);
  EXPECT_TRUE(logs.contains("Feedback is off"));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(FeedbackControllerTest, ViewsOutsideTheRootFindNoController) {
  makeController();
  QWidget stranger;
  EXPECT_EQ(FeedbackController::of(&stranger), nullptr);
  EXPECT_EQ(FeedbackController::of(nullptr), nullptr);
}

}  // namespace
