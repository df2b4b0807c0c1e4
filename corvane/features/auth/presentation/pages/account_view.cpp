/*
 * Builds the account page: a title over a slot whose body is rebuilt from the user wrapper held by
 * AuthCubit. A success state shows the e-mail row and a sign-out button that only requests the
 * logout. Any other state, whether initial, loading or error, shows a busy bar. The view listens
 * to the cubit stream and rebuilds only when the user part changes.
 */
#include "corvane/features/auth/presentation/pages/account_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/copyable_content.h"
#include "corvane/core/widgets/settings_icons.h"
#include "corvane/core/widgets/settings_items.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"
#include "foundation/log/log.h"

namespace corvane {

namespace si = settings_icons;

namespace {

const foundation::Log kLog = foundation::Log::unnamed("auth");

}  // namespace

AccountInfoItem::AccountInfoItem(const QString& label, const QString& value, char16_t icon,
                                 bool copyable, std::shared_ptr<foundation::Clock> clock,
                                 QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("accountInfoItem"));
  // The ID selector limits the border to this frame. A plain QFrame rule would also style the
  // QLabel children, since QLabel is a QFrame.
  setStyleSheet(
      QStringLiteral("#accountInfoItem { border: 1px solid palette(mid); "
                     "border-radius: 10px; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  row->addWidget(settingsIcon(icon, 20, this));
  auto* labelView = new QLabel(label, this);
  setTextRole(labelView, TextRole::bodyLarge);
  row->addWidget(labelView, 1);
  auto* valueView = new QLabel(value);
  valueView->setObjectName(QStringLiteral("accountValue"));
  setTextRole(valueView, TextRole::bodyMedium);
  row->addWidget(
      new CopyableContent(label, value, copyable, valueView, this, {}, std::move(clock)));
}

AccountView::AccountView(std::shared_ptr<AuthCubit> cubit, std::shared_ptr<foundation::Clock> clock,
                         QWidget* parent)
    : QWidget(parent),
      cubit_(cubit ? std::move(cubit) : foundation::getIt().get<AuthCubit>()),
      clock_(std::move(clock)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Account"), this);
  setTextRole(title, TextRole::titleLarge);
  title->setContentsMargins(24, 16, 24, 12);
  column->addWidget(title);
  slot_ = new QVBoxLayout();
  column->addLayout(slot_, 1);
  shown_ = cubit_->state().user;
  rebuild();
  subscription_ = cubit_->stream().listen([this](const AuthState& state) {
    // Changes to the logout flag or result leave the user as it is, so they cause no rebuild and
    // the sign-out button survives them.
    if (state.user == shown_) return;
    shown_ = state.user;
    rebuild();
  });
}

AccountView::~AccountView() { subscription_.cancel(); }

void AccountView::rebuild() {
  if (body_) {
    slot_->removeWidget(body_);
    // The old body is hidden and removed at once. deleteLater defers the deletion to the event
    // loop, so events already under way for it can finish.
    body_->hide();
    body_->deleteLater();
  }
  // Null while no button is shown, so signOutButton() matches the current body.
  signOut_ = nullptr;
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(24, 4, 24, 24);
  // A restored user is wrapped as initial, so the bar shows until the backend confirms it.
  if (shown_.isSuccess()) {
    const std::optional<User>& user = shown_.value();
    const QString email = user && user->email ? QString::fromStdString(*user->email)
                                              : QStringLiteral("Not available");
    signOut_ = new QPushButton(QStringLiteral("Sign out"));
    signOut_->setIcon(glyphIcon(si::kLogout, &ColorScheme::onSurface));
    setThemeRole(signOut_, "textButton");
    signOut_->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 10px; "
                       "padding: 8px 14px; }"));
    auto cubit = cubit_;
    connect(signOut_, &QPushButton::clicked, signOut_, [cubit] {
      // Only raises the request. The confirmation dialog and the actual sign-out are run by
      // LogoutSideEffects.
      foundation::detach(cubit->requestLogout(), "Requesting sign-out", "AccountView");
    });
    column->addWidget(new SettingsSectionGroupAccordion(
        si::kAccount, QStringLiteral("Account Information"),
        {new AccountInfoItem(QStringLiteral("Email"), email, si::kEmail, true, clock_), signOut_},
        true, clock_, body_));
    column->addStretch();
  } else {
    kLog.info("AccountView: Loading user data: " + shown_.toString());
    column->addStretch();
    auto* spinner = new QProgressBar(body_);
    // A 0..0 range makes QProgressBar show a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addStretch();
  }
  slot_->addWidget(body_);
}

}  // namespace corvane
