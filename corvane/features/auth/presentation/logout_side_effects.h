#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "corvane/core/widgets/side_effect_listener.h"
#include "corvane/features/auth/presentation/auth_state.h"
#include "foundation/async/clock.h"

namespace corvane {

class AuthCubit;
class StackRouter;

// The sign-out's two application-wide listeners on AuthCubit: the
// confirmation dialog, then the stack replaced by the home page once signed
// out. A failed sign-out shows its error and withdraws the request, so the
// button asks again.
class LogoutSideEffects {
 public:
  static constexpr foundation::Duration kSignOutDelay = std::chrono::milliseconds(500);
  using RootRouter = std::function<StackRouter&()>;

  // router gives the stack to replace (the application's root router); an absent cubit
  // is the locator's AuthCubit.
  explicit LogoutSideEffects(std::shared_ptr<AuthCubit> cubit, RootRouter router,
                             std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  // The confirmation listener, then the result listener.
  SideEffectList listeners() const;

  static bool confirmationWhen(const AuthState& previous, const AuthState& current);
  static bool resultWhen(const AuthState& previous, const AuthState& current);
  // The confirmation dialog shown last (while it is open).
  static QDialog* openDialog();

 private:
  void confirm(QWidget* context, const AuthState& state) const;
  void onResult(QWidget* context, const AuthState& state) const;

  std::shared_ptr<AuthCubit> cubit_;
  RootRouter router_;
  std::shared_ptr<foundation::Clock> clock_;
};

}  // namespace corvane
