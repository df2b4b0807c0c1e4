/*
 * Runs the sign-out flow on top of AuthCubit's logoutRequest and logoutResult fields. The
 * confirmation listener opens a dialog when the request turns true. Its answer either withdraws
 * the request or starts signOut after kSignOutDelay. The result listener shows a failure as a
 * snack bar or, on success, replaces the router's stack after the next frame. Each delayed step
 * first checks that its widget still exists and is mounted.
 */
#include "corvane/features/auth/presentation/logout_side_effects.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane/core/routing/stack_router.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "engine/frame/frame.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"

namespace corvane {

namespace {

QPointer<QDialog>& lastDialog() {
  // QPointer clears itself when the dialog is deleted on close, so openDialog gives null once no
  // dialog is open.
  static QPointer<QDialog> dialog;
  return dialog;
}

void run(QCoro::Task<void>&& task, const char* what) {
  foundation::detach(std::move(task), what, "LogoutSideEffects");
}

}  // namespace

LogoutSideEffects::LogoutSideEffects(std::shared_ptr<AuthCubit> cubit, RootRouter router,
                                     std::shared_ptr<foundation::Clock> clock)
    : cubit_(std::move(cubit)), router_(std::move(router)), clock_(std::move(clock)) {}

bool LogoutSideEffects::confirmationWhen(const AuthState& previous, const AuthState& current) {
  // A missing request counts as false, so a change from nullopt to false triggers nothing.
  return previous.logoutRequest.value_or(false) != current.logoutRequest.value_or(false);
}

bool LogoutSideEffects::resultWhen(const AuthState& previous, const AuthState& current) {
  // Any change in the wrapper fires this, including clearState's reset. onResult ignores states
  // that are neither error nor success.
  return previous.logoutResult != current.logoutResult;
}

QDialog* LogoutSideEffects::openDialog() { return lastDialog(); }

SideEffectList LogoutSideEffects::listeners() const {
  // The locator's AuthCubit is taken when a view is wrapped, not when the list is made.
  const LogoutSideEffects self = *this;
  const auto resolved = [self]() {
    LogoutSideEffects s = self;
    // Resolved for each wrapped view, so the locator lookup happens only when a view is built.
    if (!s.cubit_) s.cubit_ = foundation::getIt().get<AuthCubit>();
    return s;
  };
  return {
      [resolved](QWidget* child) -> QWidget* {
        const LogoutSideEffects s = resolved();
        return new SafeBlocListener<AuthCubit>(
            s.cubit_, &LogoutSideEffects::confirmationWhen,
            [s](QWidget* context, const AuthState& state) { s.confirm(context, state); }, child);
      },
      [resolved](QWidget* child) -> QWidget* {
        const LogoutSideEffects s = resolved();
        return new SafeBlocListener<AuthCubit>(
            s.cubit_, &LogoutSideEffects::resultWhen,
            [s](QWidget* context, const AuthState& state) { s.onResult(context, state); }, child);
      },
  };
}

void LogoutSideEffects::confirm(QWidget* context, const AuthState& state) const {
  // The listener also fires when the request turns false, and that case opens nothing.
  if (!state.logoutRequest.value_or(false)) return;
  auto* dialog = new QDialog(context->window());
  lastDialog() = dialog;
  // Deleted when closed, which also clears lastDialog.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Confirm logout"));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Confirm logout"), dialog);
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* text = new QLabel(QStringLiteral("Are you sure you want to sign out?"), dialog);
  setTextRole(text, TextRole::bodyMedium);
  column->addWidget(text);
  auto* actions = new QHBoxLayout();
  actions->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("cancel"));
  setThemeRole(cancel, "textButton");
  auto* signOut = new QPushButton(QStringLiteral("Sign out"), dialog);
  signOut->setObjectName(QStringLiteral("signOut"));
  actions->addWidget(cancel);
  actions->addWidget(signOut);
  column->addLayout(actions);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(signOut, &QPushButton::clicked, dialog, &QDialog::accept);
  QPointer<QWidget> view(context);
  auto cubit = cubit_;
  auto clock = clock_;
  // Any dismissal but "Sign out" counts as "Cancel".
  QObject::connect(dialog, &QDialog::finished, dialog, [view, cubit, clock](int result) {
    if (result != QDialog::Accepted) {
      // The view may have been destroyed or unmounted while the dialog was open. The QPointer
      // catches deletion.
      if (view && isMounted(view)) run(cubit->cancelLogout(), "Cancelling sign-out");
      return;
    }
    // After the delay the view is checked again, because it may have gone in the meantime.
    clock->singleShot(kSignOutDelay, [view, cubit] {
      if (view && isMounted(view)) run(cubit->signOut(), "Signing out");
    });
  });
  // open() shows the dialog window-modal and returns at once, so the listener does not block.
  dialog->open();
}

void LogoutSideEffects::onResult(QWidget* context, const AuthState& state) const {
  if (state.logoutResult.isError()) {
    // Shown, and the request withdrawn so that the button asks again.
    const auto& error = state.logoutResult.error();
    SnackBars::show(context,
                    SnackBar::text(QString::fromStdString(
                        error ? error->message() : std::string("Failed to sign out"))),
                    clock_);
    // Checking first avoids an extra emit when the request is already false.
    if (state.logoutRequest.value_or(false)) run(cubit_->cancelLogout(), "Withdrawing sign-out");
    return;
  }
  if (!state.logoutResult.isSuccess()) return;
  QPointer<QWidget> view(context);
  auto router = router_;
  // The stack change is deferred past the current frame, and scheduleFrame below makes sure such a
  // frame comes.
  engine::Frame::instance().addPostFrameCallback([view, router] {
    if (!view || !isMounted(view)) return;
    StackRouter* root = &router();
    foundation::detach(
        [](StackRouter* r) -> QCoro::Task<void> {
          auto replacing = r->replaceAll(TarvoltRoute());
          co_await std::move(replacing);
        }(root),
        "Showing the home page after sign-out", "LogoutSideEffects");
  });
  engine::Frame::instance().scheduleFrame();
}

}  // namespace corvane
