/*
 * Declares the account page widget and its bordered info row. AccountView keeps a copy of the user
 * wrapper it last drew, plus the stream subscription that its destructor cancels.
 */
#pragma once

#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "corvane/core/domain/user.h"
#include "corvane/core/errors/value_wrapper.h"
#include "foundation/async/clock.h"
#include "foundation/stream/subscription.h"

class QVBoxLayout;

namespace corvane {

class AuthCubit;

// A bordered row: icon, label, then the value (copyable when asked).
class AccountInfoItem : public QFrame {
  Q_OBJECT
 public:
  AccountInfoItem(const QString& label, const QString& value, char16_t icon, bool copyable,
                  std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                  QWidget* parent = nullptr);
};

// The signed-in user's e-mail and the sign-out button.
class AccountView : public QWidget {
  Q_OBJECT
 public:
  explicit AccountView(std::shared_ptr<AuthCubit> cubit = nullptr,
                       std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                       QWidget* parent = nullptr);
  ~AccountView() override;
  // Replaced on every rebuild. The old body is scheduled for deletion once the user part of the
  // state changes, so a pointer from here goes stale after such a change.
  QWidget* body() const { return body_; }
  // Null unless the body shows a signed-in user.
  QPushButton* signOutButton() const { return signOut_; }

 private:
  void rebuild();

  std::shared_ptr<AuthCubit> cubit_;
  std::shared_ptr<foundation::Clock> clock_;
  // Compared with each new state's user, so only real user changes rebuild the body.
  ValueWrapper<User> shown_;
  QVBoxLayout* slot_ = nullptr;
  QWidget* body_ = nullptr;
  QPushButton* signOut_ = nullptr;
  foundation::Subscription subscription_;
};

}  // namespace corvane
