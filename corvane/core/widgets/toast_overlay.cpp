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
  int offset = 0;
  for (ToastView* t : ToastOverlay::shown(window)) {
    t->place(offset);
    offset += t->height() + ToastOverlay::kGap;
  }
}
}  // namespace

ToastView::ToastView(QWidget* window, const Toast& toast, std::shared_ptr<foundation::Clock> clock)
    : WindowOverlayCard(window, Anchor::topRight, kMargin, kMargin, kMaxWidth), kind_(toast.kind) {
  setThemeRole(this, "toast");
  setObjectName(QStringLiteral("toast"));
  const QString kindName =
      toast.kind == ToastKind::success ? QStringLiteral("success") : QStringLiteral("error");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 16, 12);
  row->setSpacing(10);
  auto* icon = new QLabel(
      material_icons::glyph(toast.kind == ToastKind::success ? material_icons::kCheckCircle
                                                             : material_icons::kError),
      this);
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
    setTextRole(description, TextRole::bodySmall);
    column->addWidget(description);
  }
  row->addLayout(column, 1);
  connect(this, &WindowOverlayCard::windowResized, this, [window] { restack(window); });
  timer_ = clock->singleShot(toast.displayTime, [self = QPointer<ToastView>(this)] {
    if (self) self->dismiss();
  });
}

ToastView::~ToastView() { timer_.cancel(); }

void ToastView::dismiss() {
  timer_.cancel();
  markUnmounted(this);
  hide();
  if (QWidget* window = parentWidget()) restack(window);
  deleteLater();
}

std::vector<ToastView*> ToastOverlay::shown(QWidget* context) {
  std::vector<ToastView*> out;
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return out;
  for (auto* t : window->findChildren<ToastView*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (isMounted(t)) out.push_back(t);
  }
  return out;
}

QPointer<ToastView> ToastOverlay::show(QWidget* context, const Toast& toast,
                                       std::shared_ptr<foundation::Clock> clock) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* view = new ToastView(window, toast, std::move(clock));
  view->show();
  restack(window);
  return view;
}

}  // namespace corvane
