#pragma once

#include <QPushButton>
#include <QWidget>
#include <memory>

#include "foundation/async/clock.h"
#include "foundation/stream/subscription.h"

namespace corvane {

class AuthCubit;
class StackRouter;

// "Sign in with GitHub", or its disabled progress form while a sign-in runs.
class GitHubSignInButton : public QPushButton {
  Q_OBJECT
 public:
  explicit GitHubSignInButton(std::shared_ptr<AuthCubit> cubit, QWidget* parent = nullptr);
  ~GitHubSignInButton() override;

 private:
  void refresh(bool loading);
  std::shared_ptr<AuthCubit> cubit_;
  bool loading_ = false;
  foundation::Subscription subscription_;
};

// The sign-in screen: the card with the button, a close button, and the
// toasts of the outcome; leaves itself (back on the root router) once signed in.
class LoginView : public QWidget {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kToastTime = std::chrono::seconds(5);

  explicit LoginView(StackRouter* router, std::shared_ptr<AuthCubit> cubit = nullptr,
                     std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                     QWidget* parent = nullptr);
  GitHubSignInButton* signInButton() const { return button_; }
  QPushButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  GitHubSignInButton* button_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace corvane
