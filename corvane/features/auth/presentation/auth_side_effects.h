#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "corvane/core/feedback/feedback_service.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/features/auth/presentation/auth_cubit.h"

namespace corvane {

// Keeps the window, the feedback metadata and AuthCubit in line with the
// sign-in state. The shell's side-effect listener calls these with each pair
// of states. UI thread only.
class AuthSideEffects {
 public:
  AuthSideEffects(std::shared_ptr<WindowController> window,
                  std::shared_ptr<FeedbackService> feedback);

  // Only a change of isAuthenticating or isAuthenticated needs an answer.
  static bool listenWhen(const AuthState& previous, const AuthState& next);
  // While a sign-in runs the window stops staying on top, so the browser can
  // come to the front; any outcome puts it back on top.
  QCoro::Task<void> listener(AuthCubit& cubit, AuthState state);

 private:
  // Sets always-on-top once the current frame is done; failures are ignored.
  void setSafeAlwaysOnTop(bool alwaysOnTop);

  std::shared_ptr<WindowController> window_;
  std::shared_ptr<FeedbackService> feedback_;
};

}  // namespace corvane
