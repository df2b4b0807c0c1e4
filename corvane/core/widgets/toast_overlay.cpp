/*
 * Shows toasts as overlay cards at the top right of a window. restack places the mounted toasts
 * one below another. It runs when a toast is shown or dismissed and when the window resizes. Each
 * ToastView runs a countdown on its clock and records the deadline. With pauseOnHover, entering
 * the toast stops the timer and keeps the time left, and leaving restarts the countdown with that
 * time. Dismissal cancels the timer, marks the view unmounted, hides it, restacks the others and
 * schedules deletion.
 */
#include "corvane/core/widgets/toast_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/mounted.h"

namespace corvane {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 340;

void restack(QWidget* window) {
  // Each toast sits below the previous one's height plus kGap. With heights 60 and 40, they sit at
  // offsets 0 and 68, and a third at 116.
  int offset = 0;
  for (ToastView* t : ToastOverlay::shown(window)) {
    t->place(offset);
    offset += t->height() + ToastOverlay::kGap;
  }
}
}  // namespace

namespace {
struct KindLook {
  const char* name;
  char16_t glyph;
};
KindLook lookOf(ToastKind kind) {
  // Any kind other than info or success, error included, falls through to the error look.
  switch (kind) {
    case ToastKind::info:
      return {"info", material_icons::kInfo};
    case ToastKind::success:
      return {"success", material_icons::kCheckCircle};
    case ToastKind::error:
      break;
  }
  return {"error", material_icons::kError};
}
}  // namespace

ToastView::ToastView(QWidget* window, const Toast& toast, std::shared_ptr<foundation::Clock> clock)
    : WindowOverlayCard(window, Anchor::topRight, kMargin, kMargin, kMaxWidth),
      kind_(toast.kind),
      pauseOnHover_(toast.pauseOnHover),
      clock_(std::move(clock)) {
  setThemeRole(this, "toast");
  setObjectName(QStringLiteral("toast"));
  const KindLook look = lookOf(toast.kind);
  const QString kindName = QString::fromLatin1(look.name);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 16, 12);
  row->setSpacing(10);
  auto* icon = new QLabel(material_icons::glyph(look.glyph), this);
  icon->setObjectName(QStringLiteral("toastIcon"));
  icon->setFont(material_icons::font(20));
  icon->setProperty("toastKind", kindName);
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout();
  column->setSpacing(2);
  auto* title = new QLabel(toast.title, this);
  title->setObjectName(QStringLiteral("toastTitle"));
  title->setWordWrap(true);
  setTextRole(title, TextRole::labelMedium);
  column->addWidget(title);
  if (toast.description) {
    auto* description = new QLabel(*toast.description, this);
    description->setObjectName(QStringLiteral("toastDescription"));
    description->setWordWrap(true);
    setTextRole(description, toast.descriptionRole);
    if (toast.primaryDescription) description->setProperty("toastAccent", true);
    column->addWidget(description);
  }
  row->addLayout(column, 1);
  // The whole window is restacked, because every offset depends on the heights of all toasts above
  // it.
  connect(this, &WindowOverlayCard::windowResized, this, [window] { restack(window); });
  startCountdown(toast.displayTime);
}

ToastView::~ToastView() { timer_.cancel(); }

QString ToastView::description() const {
  auto* l = findChild<QLabel*>(QStringLiteral("toastDescription"));
  return l ? l->text() : QString();
}

void ToastView::startCountdown(foundation::Duration left) {
  // The deadline is kept so a pause can work out how much time is left.
  deadline_ = clock_->now().add(left);
  timer_ = clock_->singleShot(left, [self = QPointer<ToastView>(this)] {
    if (self) self->dismiss();
  });
}

void ToastView::enterEvent(QEvent* event) {
  WindowOverlayCard::enterEvent(event);
  // Ignored when pausing is off, when already paused, or when the timer is no longer running.
  if (!pauseOnHover_ || paused_ || !timer_.isActive()) return;
  paused_ = true;
  timer_.cancel();
  // Clamped at zero, so if the deadline has passed, leaving starts a zero-length countdown that
  // dismisses the toast.
  left_ = std::max(foundation::Duration{}, deadline_.difference(clock_->now()));
}

void ToastView::leaveEvent(QEvent* event) {
  WindowOverlayCard::leaveEvent(event);
  if (!paused_) return;
  paused_ = false;
  startCountdown(left_);
}

void ToastView::dismiss() {
  timer_.cancel();
  markUnmounted(this);
  hide();
  // Runs after the view is unmarked and hidden, so it is left out and the remaining toasts close
  // the gap.
  if (QWidget* window = parentWidget()) restack(window);
  deleteLater();
}

std::vector<ToastView*> ToastOverlay::shown(QWidget* context) {
  std::vector<ToastView*> out;
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return out;
  // Direct children only; toasts dismissed but not yet deleted are excluded.
  for (auto* t : window->findChildren<ToastView*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (isMounted(t)) out.push_back(t);
  }
  return out;
}

QPointer<ToastView> ToastOverlay::show(QWidget* context, const Toast& toast,
                                       std::shared_ptr<foundation::Clock> clock) {
  QWidget* window = context ? context->window() : nullptr;
  // Without a window no toast is created and null is returned.
  if (!window) return nullptr;
  auto* view = new ToastView(window, toast, std::move(clock));
  view->show();
  restack(window);
  return view;
}

}  // namespace corvane
