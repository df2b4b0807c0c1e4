/*
 * Builds the sign-in screen: a themed card with a logo row, a tagline, the GitHub button and a
 * note, centred in a transparent scroll area over a painted radial glow, with a close button
 * floating in the top-right corner. The button follows the auth cubit's stream: while
 * authentication runs it is disabled and shows its progress form, and a click starts the GitHub
 * sign-in without waiting for it. A SafeBlocListener wraps the scroll area and shows an error or
 * success toast. After a success it pops the root router, and the close button pops it as well.
 * Both widgets use the service locator's AuthCubit when none is passed in.
 */
#include "corvane/features/auth/presentation/pages/login_view.h"

#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include "corvane/core/routing/stack_router.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/assets.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/core/widgets/settings_icons.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"

namespace corvane {

namespace {

// A null cubit is replaced by the locator's instance, so callers may inject one or pass nothing.
std::shared_ptr<AuthCubit> orLocator(std::shared_ptr<AuthCubit> cubit) {
  return cubit ? std::move(cubit) : foundation::getIt().get<AuthCubit>();
}

// The button is reparented into the card and sized to 48 px; the card owns every label it creates
// and is capped at 420 px wide.
QWidget* loginCard(GitHubSignInButton* button, QWidget* parent) {
  auto* card = new QFrame(parent);
  setThemeRole(card, "card");
  card->setMaximumWidth(420);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(32, 32, 32, 28);
  column->setSpacing(16);
  auto* logo = new QWidget(card);
  auto* logoRow = new QHBoxLayout(logo);
  logoRow->setContentsMargins(0, 0, 0, 0);
  logoRow->setSpacing(10);
  logoRow->addStretch();
  logoRow->addWidget(Assets::icons().icon.image(QSize(40, 40), logo));
  auto* name = new QLabel(QStringLiteral("Tarvolt"), logo);
  setTextRole(name, TextRole::headlineSmall);
  logoRow->addWidget(name);
  logoRow->addStretch();
  column->addWidget(logo);
  auto* tagline =
      new QLabel(QStringLiteral("Tarvolt - Your clipboard, finally under control."), card);
  tagline->setWordWrap(true);
  tagline->setAlignment(Qt::AlignCenter);
  setTextRole(tagline, TextRole::bodyLarge);
  column->addWidget(tagline);
  // The button arrives without a parent (see the LoginView constructor), so it takes the card as
  // its parent here.
  button->setParent(card);
  button->setFixedHeight(48);
  column->addWidget(button);
  auto* note = new QLabel(
      QStringLiteral("Local-first by default. Sign in only when you want to sync."), card);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignCenter);
  setTextRole(note, TextRole::bodySmall);
  column->addWidget(note);
  return card;
}

}  // namespace

GitHubSignInButton::GitHubSignInButton(std::shared_ptr<AuthCubit> cubit, QWidget* parent)
    : QPushButton(parent), cubit_(orLocator(std::move(cubit))) {
  // Shows the current state before any emission arrives, so the first paint is already correct.
  refresh(cubit_->state().isAuthenticating());
  // Each emission is compared with loading_ so that changes to other parts of the state do not
  // rebuild the text and icon.
  subscription_ = cubit_->stream().listen([this](const AuthState& state) {
    if (state.isAuthenticating() != loading_) refresh(state.isAuthenticating());
  });
  connect(this, &QPushButton::clicked, this, [this] {
    // The sign-in task goes to foundation::detach with a description and a source name, so the
    // click handler returns at once.
    foundation::detach(cubit_->signInWithGitHub(), "Signing in with GitHub", "LoginView");
  });
}

// Cancelled here so the listener, which captures this, cannot run after the button is destroyed.
GitHubSignInButton::~GitHubSignInButton() { subscription_.cancel(); }

// Records loading_ for the stream listener's comparison; the button is disabled exactly while
// loading.
void GitHubSignInButton::refresh(bool loading) {
  loading_ = loading;
  setEnabled(!loading);
  setText(loading ? QStringLiteral("Signing in") : QStringLiteral("Sign in with GitHub"));
  setIcon(
      glyphIcon(loading ? settings_icons::kSync : settings_icons::kCode, &ColorScheme::onSurface));
}

LoginView::LoginView(StackRouter* router, std::shared_ptr<AuthCubit> cubit,
                     std::shared_ptr<foundation::Clock> clock, QWidget* parent)
    : QWidget(parent) {
  cubit = orLocator(std::move(cubit));
  // Created without a parent on purpose; loginCard adopts it into the card.
  button_ = new GitHubSignInButton(cubit);
  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The glow behind shows through; the card and button keep their own look.
  scroll->viewport()->setAutoFillBackground(false);
  // The outer scroll area must not fill its background either, or it would hide the glow around
  // the viewport.
  scroll->setAutoFillBackground(false);
  scroll->setObjectName(QStringLiteral("loginScroll"));
  // The object names scope the rule to the scroll area, its direct child widgets and the centre
  // widget, so the card's own theme is untouched.
  scroll->setStyleSheet(
      QStringLiteral("#loginScroll, #loginScroll > QWidget, #loginCentre "
                     "{ background: transparent; }"));
  auto* centre = new QWidget();
  centre->setAutoFillBackground(false);
  centre->setObjectName(QStringLiteral("loginCentre"));
  auto* centreColumn = new QVBoxLayout(centre);
  // Stretches above and below centre the card vertically; AlignHCenter centres it horizontally
  // within its 420 px cap.
  centreColumn->addStretch();
  centreColumn->addWidget(loginCard(button_, centre), 0, Qt::AlignHCenter);
  centreColumn->addStretch();
  scroll->setWidget(centre);

  // The outcome's toasts, while the screen is shown.
  auto* listener = new SafeBlocListener<AuthCubit>(
      cubit, [](const AuthState& p, const AuthState& c) { return p.user != c.user; },
      [router, clock](QWidget* context, const AuthState& state) {
        // Only states whose user differs from the previous one reach this point. An error is
        // checked first, and a missing message falls back to the fixed text.
        if (state.hasError()) {
          ToastOverlay::show(context,
                             Toast{QStringLiteral("Authentication error"),
                                   QString::fromStdString(state.errorMessage().value_or(
                                       "An error occurred please try again later")),
                                   ToastKind::error, kToastTime},
                             clock);
        } else if (state.isAuthenticated()) {
          ToastOverlay::show(context,
                             Toast{QStringLiteral("Signed in successfully!"), std::nullopt,
                                   ToastKind::success, kToastTime},
                             clock);
          // The router may be null (for example in tests); popping the root stack leaves this
          // screen.
          if (router) router->root().pop();
        }
      },
      scroll, this);
  // The listener, which holds the scroll area, is the only item in the layout and fills the whole
  // widget with no margins.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(listener);

  // The close button stays out of the layout; resizeEvent places it by hand over the listener.
  close_ = new QPushButton(material_icons::glyph(material_icons::kClose), this);
  close_->setFont(material_icons::font(22));
  close_->setToolTip(QStringLiteral("Close"));
  close_->setAccessibleName(QStringLiteral("Close"));
  setThemeRole(close_, "iconButton");
  close_->setFixedSize(40, 40);
  connect(close_, &QPushButton::clicked, this, [router] {
    if (router) router->root().pop();
  });
  // Raised so the full-size listener underneath cannot cover it.
  close_->raise();
}

void LoginView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the button 12 px from the top and right edges; with a width of 800 and a 40 px button, x
  // is 748.
  close_->move(width() - close_->width() - 12, 12);
  close_->raise();
}

void LoginView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The window colour is painted first, then a highlight glow at 22% alpha that fades to
  // transparent. Its centre sits at 15% of the width and 10% of the height, with a radius of 0.7
  // times the larger side. For 1000×600 that is a centre of (150, 60) and a radius of 700.
  painter.fillRect(rect(), palette().color(QPalette::Window));
  QColor glow = palette().color(QPalette::Highlight);
  glow.setAlphaF(0.22);
  QRadialGradient gradient(QPointF(width() * 0.15, height() * 0.1),
                           std::max(width(), height()) * 0.7);
  gradient.setColorAt(0, glow);
  glow.setAlphaF(0);
  gradient.setColorAt(1, glow);
  painter.fillRect(rect(), gradient);
}

}  // namespace corvane
