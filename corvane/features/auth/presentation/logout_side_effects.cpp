#include "corvane/features/auth/presentation/logout_side_effects.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "corvane/app/routes/app_router.h"
#include "corvane/core/widgets/mounted.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/l10n/localizations_of.h"
#include "engine/frame/frame.h"
#include "foundation/async/detach.h"

namespace corvane {

namespace {

bool alive(const QPointer<QWidget>& view) { return view && isMounted(view); }

QCoro::Task<void> answer(QPointer<QWidget> view, bool signOut) {
  auto cubit = foundation::getIt().get<AuthCubit>();
  if (signOut) {
    auto waited = foundation::systemClock()->delay(std::chrono::milliseconds(500));
    co_await std::move(waited);
    if (!alive(view)) co_return;
    auto signingOut = cubit->signOut();
    co_await std::move(signingOut);
  } else if (alive(view)) {
    auto cancelling = cubit->cancelLogout();
    co_await std::move(cancelling);
  }
}

void confirm(QWidget* context) {
  QPointer<QWidget> view(context);
  auto* dialog = new QMessageBox(context->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle("Confirm logout");
  dialog->setText("Are you sure you want to sign out?");
  dialog->addButton(localizationsOf(context).cancel(), QMessageBox::RejectRole);
  QPushButton* signOut = dialog->addButton("Sign out", QMessageBox::AcceptRole);
  QObject::connect(dialog, &QMessageBox::finished, dialog, [view, dialog, signOut](int) {
    const bool yes = dialog->clickedButton() == signOut;
    foundation::detach(answer(view, yes), "LogoutSideEffects");
  });
  dialog->open();
}

}  // namespace

SideEffectList LogoutSideEffects::listeners() {
  SideEffectListener confirmation = [](QWidget* child) -> QWidget* {
    return new SafeBlocListener<AuthCubit>(
        [](const AuthState& previous, const AuthState& next) {
          return previous.logoutRequest.value_or(false) != next.logoutRequest.value_or(false);
        },
        [](QWidget* context, const AuthState& state) {
          if (state.logoutRequest.value_or(false)) confirm(context);
        },
        child);
  };
  SideEffectListener result = [](QWidget* child) -> QWidget* {
    return new SafeBlocListener<AuthCubit>(
        [](const AuthState& previous, const AuthState& next) {
          return !(previous.logoutResult == next.logoutResult);
        },
        [](QWidget* context, const AuthState& state) {
          if (!state.logoutResult.isSuccess()) return;
          QPointer<QWidget> view(context);
          engine::Frame::instance().addPostFrameCallback([view] {
            if (!alive(view)) return;
            foundation::detach(appRouter().navigatePath("/"), "LogoutSideEffects.home");
          });
        },
        child);
  };
  return {confirmation, result};
}

}  // namespace corvane
