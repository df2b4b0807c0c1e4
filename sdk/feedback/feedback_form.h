#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sdk {

// The feedback form: a message, an optional e-mail address, Send and Cancel. Not modal: the
// application stays usable while it is open. UI thread only.
class FeedbackForm : public QDialog {
  Q_OBJECT

 public:
  explicit FeedbackForm(QWidget* parent = nullptr);

  QPlainTextEdit* messageEdit() const { return message_; }
  QLineEdit* emailEdit() const { return email_; }
  QPushButton* sendButton() const { return send_; }
  QLabel* statusLabel() const { return status_; }

  // While a submission runs the form cannot be sent twice.
  void setSending(bool sending);
  void showError(const QString& text);

  static bool isPlausibleEmail(const QString& text);

 Q_SIGNALS:
  // The trimmed message (never empty) and the trimmed e-mail (possibly empty).
  void submitRequested(const QString& message, const QString& email);

 private:
  void updateSendButton();
  void onSend();

  QPlainTextEdit* message_;
  QLineEdit* email_;
  QPushButton* send_;
  QPushButton* cancel_;
  QLabel* status_;
  bool sending_ = false;
};

}  // namespace sdk
