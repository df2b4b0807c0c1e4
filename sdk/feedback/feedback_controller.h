#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "sdk/feedback/feedback_form.h"
#include "sdk/feedback/feedback_options.h"
#include "sdk/transport/http_transport.h"

class QWidget;

namespace sdk {

// Our client of the feedback service, attached to the application's root view: views below it
// find it with of(), hand it the user's properties and open the form; a sent form is POSTed as
// JSON to the project's endpoint. Without endpoint, project id and secret it is off and opening
// the form does nothing. UI thread only.
class FeedbackController : public QObject {
  Q_OBJECT

 public:
  // Becomes a child of `root`, so it lives as long as the root view.
  FeedbackController(QWidget* root, FeedbackOptions options,
                     std::shared_ptr<HttpTransport> transport);

  // The controller of the root view above `context` (or of `context` itself), if any.
  static FeedbackController* of(const QWidget* context);

  bool isEnabled() const { return enabled_; }
  void setBrightness(FeedbackBrightness brightness);

  // The user the next form speaks for; a form takes them when it opens and they are then
  // forgotten, so a later user's feedback never carries an earlier user's identity.
  void setUserProperties(std::optional<std::string> userId, std::optional<std::string> userEmail);

  // Opens the form, or brings the open one to the front.
  QCoro::Task<void> show();
  FeedbackForm* form() const { return form_; }

  // Sends one submission; true when the service took it.
  QCoro::Task<bool> submit(QString message, QString email);

 private:
  struct UserProperties {
    std::optional<std::string> userId;
    std::optional<std::string> userEmail;
  };
  void applyBrightness();
  QCoro::Task<void> submitFromForm(QPointer<FeedbackForm> form, QString message, QString email);

  QWidget* root_;
  FeedbackOptions options_;
  std::shared_ptr<HttpTransport> transport_;
  bool enabled_ = false;
  FeedbackBrightness brightness_ = FeedbackBrightness::light;
  std::optional<UserProperties> pending_;  // set, not yet taken by a form
  UserProperties formUser_;                // the open form's, cleared when it closes
  QPointer<FeedbackForm> form_;
};

}  // namespace sdk
