/*
 * Builds a non-modal feedback dialog with a message box, an optional e-mail field, a status line
 * and Send/Cancel buttons, and turns a press of Send into a submitRequested signal. The Send
 * button's state follows two inputs, the trimmed message text and the sending_ flag, and is
 * recomputed whenever either changes. The e-mail is checked only when the user typed one, and a
 * failed check shows its error in the status line without emitting anything.
 */
#include "sdk/feedback/feedback_form.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace sdk {

FeedbackForm::FeedbackForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Send feedback"));
  setModal(false);
  setObjectName("feedbackForm");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("What would you like to tell us?"), this));
  message_ = new QPlainTextEdit(this);
  message_->setObjectName("feedbackMessage");
  message_->setPlaceholderText(tr("Your message"));
  layout->addWidget(message_);

  layout->addWidget(new QLabel(tr("E-mail (optional)"), this));
  email_ = new QLineEdit(this);
  email_->setObjectName("feedbackEmail");
  email_->setPlaceholderText(tr("So that we can answer you"));
  layout->addWidget(email_);

  status_ = new QLabel(this);
  status_->setObjectName("feedbackStatus");
  status_->setWordWrap(true);
  status_->hide();
  layout->addWidget(status_);

  auto* buttons = new QDialogButtonBox(this);
  send_ = buttons->addButton(tr("Send"), QDialogButtonBox::AcceptRole);
  send_->setObjectName("feedbackSend");
  cancel_ = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  cancel_->setObjectName("feedbackCancel");
  layout->addWidget(buttons);

  // Each edit re-evaluates the button, so typing or clearing the message enables or disables Send
  // at once.
  connect(message_, &QPlainTextEdit::textChanged, this, &FeedbackForm::updateSendButton);
  connect(send_, &QPushButton::clicked, this, &FeedbackForm::onSend);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 320);
  // Run once here so that Send starts disabled while the message is still empty.
  updateSendButton();
}

bool FeedbackForm::isPlausibleEmail(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  return pattern.match(text).hasMatch();
}

// Turning sending off does not hide the status line; the caller replaces its text with an error or
// closes the form.
void FeedbackForm::setSending(bool sending) {
  sending_ = sending;
  message_->setReadOnly(sending);
  email_->setReadOnly(sending);
  if (sending) {
    status_->setText(tr("Sending..."));
    status_->show();
  }
  updateSendButton();
}

void FeedbackForm::showError(const QString& text) {
  status_->setText(text);
  status_->show();
}

void FeedbackForm::updateSendButton() {
  // Trimming means a message of only spaces or newlines keeps Send disabled.
  send_->setEnabled(!sending_ && !message_->toPlainText().trimmed().isEmpty());
}

void FeedbackForm::onSend() {
  const QString message = message_->toPlainText().trimmed();
  const QString email = email_->text().trimmed();
  // Checked again here because the button state alone does not stop a second emission while a
  // submission is running.
  if (sending_ || message.isEmpty()) return;
  if (!email.isEmpty() && !isPlausibleEmail(email)) {
    showError(tr("Please enter a valid e-mail address."));
    return;
  }
  Q_EMIT submitRequested(message, email);
}

}  // namespace sdk
