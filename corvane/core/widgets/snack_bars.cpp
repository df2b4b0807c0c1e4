/*
 * Builds snack bars as overlay cards anchored at the bottom centre of a window. SnackBars::show
 * first dismisses the mounted bar that is a direct child of the window, then creates a
 * SnackBarView. The view lays out the content, an optional action button and an optional close
 * button, and starts a single-shot timer on the given clock. Every way out (timer, action, close
 * button, replacement) goes through dismiss, which cancels the timer, marks the view unmounted,
 * hides it and schedules its deletion.
 */
#include "corvane/core/widgets/snack_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/mounted.h"

namespace corvane {

namespace {
constexpr int kMaxWidth = 560;
constexpr int kDefaultMargin = 16;

QWidget* windowOf(QWidget* context) { return context ? context->window() : nullptr; }
}  // namespace

SnackBar SnackBar::text(const QString& text, foundation::Duration duration) {
  // The label has no parent here; adding it to the view's layout reparents it, and word wrap lets
  // long text grow in height within the maximum width.
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  SnackBar bar;
  bar.content = label;
  bar.duration = duration;
  return bar;
}

// A theme margin of 0 counts as unset, so that axis falls back to 16 px.
SnackBarView::SnackBarView(QWidget* window, SnackBar bar, std::shared_ptr<foundation::Clock> clock)
    : WindowOverlayCard(
          window, Anchor::bottomCenter,
          currentTheme().snackBar.marginH ? currentTheme().snackBar.marginH : kDefaultMargin,
          currentTheme().snackBar.marginV ? currentTheme().snackBar.marginV : kDefaultMargin,
          kMaxWidth) {
  const auto& theme = currentTheme().snackBar;
  setThemeRole(this, "snackbar");
  setObjectName(QStringLiteral("snackBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(12);
  // With no content the bar shows only its buttons.
  if (bar.content) {
    bar.content->setFont(theme.text.font());
    row->addWidget(bar.content, 1);
  }
  if (bar.action) {
    auto* action = new QPushButton(bar.action->label, this);
    action->setObjectName(QStringLiteral("snackBarAction"));
    // The handler runs first and the bar then dismisses itself, so every press closes the bar; an
    // empty handler only dismisses.
    connect(action, &QPushButton::clicked, this, [this, fn = bar.action->onPressed] {
      if (fn) fn();
      dismiss();
    });
    row->addWidget(action);
  }
  // The bar's own setting wins; when it is absent, the theme's showCloseIcon decides.
  if (bar.showCloseIcon.value_or(theme.showCloseIcon)) {
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("snackBarClose"));
    close->setText(material_icons::glyph(material_icons::kClose));
    setThemeRole(close, "iconButton");
    connect(close, &QToolButton::clicked, this, &SnackBarView::dismiss);
    row->addWidget(close);
  }
  connect(this, &WindowOverlayCard::windowResized, this, [this] { place(); });
  // The callback holds a QPointer, so it does nothing if the view is already gone.
  timer_ = clock->singleShot(bar.duration, [self = QPointer<SnackBarView>(this)] {
    if (self) self->dismiss();
  });
  place();
  show();
}

SnackBarView::~SnackBarView() { timer_.cancel(); }

void SnackBarView::dismiss() {
  timer_.cancel();
  // Unmounted before the deferred delete runs, so current() skips this view at once and a new bar
  // can replace it.
  markUnmounted(this);
  hide();
  deleteLater();
}

SnackBarView* SnackBars::current(QWidget* context) {
  QWidget* window = windowOf(context);
  if (!window) return nullptr;
  // Only direct children of the window count, and the first mounted one is returned.
  for (auto* bar : window->findChildren<SnackBarView*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (isMounted(bar)) return bar;
  }
  return nullptr;
}

void SnackBars::hideCurrent(QWidget* context) {
  if (auto* bar = current(context)) bar->dismiss();
}

QPointer<SnackBarView> SnackBars::show(QWidget* context, SnackBar bar,
                                       std::shared_ptr<foundation::Clock> clock) {
  QWidget* window = windowOf(context);
  if (!window) {
    // No view will take the content, so it is deleted here and null is returned.
    delete bar.content;
    return nullptr;
  }
  hideCurrent(window);
  return new SnackBarView(window, std::move(bar), std::move(clock));
}

}  // namespace corvane
