/*
 * Runs a feedback form for a widget tree; the controller is a child of the root widget and is
 * found by walking up the parents. It is on only with an endpoint, project id and secret, an
 * acceptable address and a transport. show makes one form lazily and takes in pending user
 * properties; a submission from the form runs detached and posts JSON with the secret as a bearer
 * token. The form closes on success or shows an error so the user can retry.
 */
#include "sdk/feedback/feedback_controller.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "build_settings.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/json/json.h"
#include "foundation/log/log.h"

namespace sdk {

using foundation::Json;

namespace {

const foundation::Log kLog("feedback", "FeedbackController");

// Fixed colours for the dark mode; any role not set here keeps the QPalette default.
QPalette darkPalette() {
  QPalette p;
  const QColor base(0x1f, 0x1f, 0x23), window(0x2a, 0x2a, 0x2f), text(0xee, 0xee, 0xf0);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::PlaceholderText, QColor(0x88, 0x88, 0x90));
  p.setColor(QPalette::Highlight, QColor(0x4c, 0x7d, 0xff));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x77, 0x77, 0x7f));
  return p;
}

}  // namespace

// Empty build settings turn feedback off in the constructor.
FeedbackOptions FeedbackOptions::fromBuildSettings() {
  FeedbackOptions options;
  options.endpoint = build_settings::kFeedbackEndpoint;
  options.projectId = build_settings::kFeedbackProjectId;
  options.secret = build_settings::kFeedbackSecret;
  return options;
}

FeedbackController::FeedbackController(QWidget* root, FeedbackOptions options,
                                       std::shared_ptr<HttpTransport> transport)
    : QObject(root), root_(root), options_(std::move(options)), transport_(std::move(transport)) {
  setObjectName("feedbackController");
  if (options_.endpoint.empty() || options_.projectId.empty() || options_.secret.empty()) {
    kLog.info("Feedback is off: the endpoint, project id or secret is not set");
    return;
  }
  if (!isAcceptableServiceUrl(QUrl(QString::fromStdString(options_.endpoint)))) {
    kLog.warning("Feedback is off: the endpoint is not an HTTPS address");
    return;
  }
  // Every early return above leaves enabled_ false.
  enabled_ = transport_ != nullptr;
}

FeedbackController* FeedbackController::of(const QWidget* context) {
  // The context and then each ancestor are checked for a direct child controller, so the nearest
  // one wins. The result is null when none is found.
  for (const QWidget* w = context; w != nullptr; w = w->parentWidget()) {
    if (auto* found = w->findChild<FeedbackController*>(QString(), Qt::FindDirectChildrenOnly)) {
      return found;
    }
  }
  return nullptr;
}

void FeedbackController::setBrightness(FeedbackBrightness brightness) {
  brightness_ = brightness;
  applyBrightness();
}

void FeedbackController::applyBrightness() {
  // Without a form, the brightness is only stored; show applies it when it creates the form.
  if (!form_) return;
  form_->setPalette(brightness_ == FeedbackBrightness::dark ? darkPalette()
                                                            : QApplication::palette());
}

void FeedbackController::setUserProperties(std::optional<std::string> userId,
                                           std::optional<std::string> userEmail) {
  // The properties reach formUser_ only at the next show, so an open form keeps the ones it
  // started with.
  pending_ = UserProperties{std::move(userId), std::move(userEmail)};
}

QCoro::Task<void> FeedbackController::show() {
  if (!enabled_) co_return;
  if (pending_) {
    formUser_ = std::move(*pending_);
    pending_.reset();
  }
  if (!form_) {
    // The form is parented to the root's top-level window and deleted on close.
    form_ = new FeedbackForm(root_ != nullptr ? root_->window() : nullptr);
    form_->setAttribute(Qt::WA_DeleteOnClose);
    // This guarded pointer lets the detached submission find out whether the form was deleted
    // before it runs.
    QPointer<FeedbackForm> form = form_;
    connect(form_, &FeedbackForm::submitRequested, this,
            [this, form](const QString& message, const QString& email) {
              // Detached, so the signal handler returns at once.
              foundation::detach(submitFromForm(form, message, email), "Feedback submission",
                                 "FeedbackController");
            });
    // A closed form waits for its deletion: the next show must not find it.
    connect(form_, &QDialog::finished, this, [this]() {
      form_ = nullptr;
      formUser_ = UserProperties{};
    });
    applyBrightness();
  }
  form_->show();
  form_->raise();
  form_->activateWindow();
}

// Email is sent only when non-empty, and the user fields come from formUser_. The replace handler
// stops invalid UTF-8 from throwing. The result is false when feedback is off or the post fails.
QCoro::Task<bool> FeedbackController::submit(QString message, QString email) {
  if (!enabled_) co_return false;
  Json body = Json::object();
  body["project_id"] = options_.projectId;
  body["environment"] = options_.environment;
  body["message"] = message.toStdString();
  if (!email.isEmpty()) body["email"] = email.toStdString();
  if (formUser_.userId) body["user_id"] = *formUser_.userId;
  if (formUser_.userEmail) body["user_email"] = *formUser_.userEmail;

  HttpRequest request;
  request.url = QUrl(QString::fromStdString(options_.endpoint));
  request.headers = {{"Content-Type", "application/json"},
                     {"Authorization", QByteArray::fromStdString("Bearer " + options_.secret)}};
  request.body =
      QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
  // The controller may go with its view while the request runs: nothing below touches it.
  auto transport = transport_;
  HttpResponse response;
  try {
    auto sending = transport->post(std::move(request));
    response = co_await std::move(sending);
  } catch (...) {
    // A throwing transport is treated as an undelivered response.
    response.error = foundation::errorText(std::current_exception());
  }
  if (!response.ok()) kLog.warning("Feedback was not delivered: " + response.describe());
  co_return response.ok();
}

QCoro::Task<void> FeedbackController::submitFromForm(QPointer<FeedbackForm> form, QString message,
                                                     QString email) {
  if (!form) co_return;
  // After the co_await, the controller or the form may be gone, and both are checked before either
  // is touched.
  QPointer<FeedbackController> self(this);
  form->setSending(true);
  auto sending = submit(std::move(message), std::move(email));
  const bool delivered = co_await std::move(sending);
  if (!self || !form) co_return;
  if (delivered) {
    // accept closes the form, and finished then clears form_ and formUser_.
    form->accept();
    co_return;
  }
  // The form is re-enabled so the user can send again.
  form->setSending(false);
  form->showError(tr("Your feedback could not be sent. Please try again."));
}

}  // namespace sdk
