/*
 * Builds the home navigation rail and keeps it in step with four state holders and the tab router.
 * Deps gathers the cubits, the tabs, the clock and two navigation callbacks. The constructor lays
 * out the logo, the fold button, one SidebarItem per entry and a StorageIndicator, then subscribes
 * to every holder. Each change funnels into refresh(), which re-reads the fold state, the active
 * tab and the history counts and pushes them to the children. A fold also animates the width. The
 * destructor cancels the subscriptions so that no callback reaches a destroyed rail.
 */
#include "corvane/app/sidebar/presentation/widgets/sidebar.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "corvane/app/routes/app_router.h"
#include "corvane/app/sidebar/presentation/sidebar_cubit.h"
#include "corvane/app/sidebar/presentation/widgets/sidebar_widgets.h"
#include "corvane/app/sidebar/presentation/widgets/storage_indicator.h"
#include "corvane/core/extensions/text_case.h"
#include "corvane/core/routing/page_route_info.h"
#include "corvane/core/routing/tabs_router.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"

namespace corvane {

namespace {
// The gauge's cap is the settings' maxHistoryItems, or 30 while the settings hold no value yet.
int capOf(const SettingsCubit& settings) {
  const auto& value = settings.state().settings.value();
  return value ? value->maxHistoryItems : 30;
}
}  // namespace

Sidebar::Deps Sidebar::Deps::fromLocator(TabsRouter* tabs, StackRouter& router) {
  auto& locator = foundation::getIt();
  Deps d;
  d.sidebar = locator.get<SidebarCubit>();
  d.clipboard = locator.get<ClipboardCubit>();
  d.settings = locator.get<SettingsCubit>();
  d.auth = locator.get<AuthCubit>();
  d.tabs = tabs;
  d.clock = router.shared()->clock;
  // Login and the history settings go through the router's root rather than the router passed in.
  // The raw pointer is captured, so the root must outlive these callbacks.
  StackRouter* root = &router.root();
  d.pushLogin = [root] {
    foundation::detach(root->push(LoginRoute()), "Opening the login screen", "Sidebar");
  };
  d.openHistorySettings = [root] {
    foundation::detach(openSettingsSection(*root, "history"), "Opening the history settings",
                       "Sidebar");
  };
  return d;
}

const std::vector<SidebarItemConfig>& Sidebar::entries() {
  // The order here fixes the indices. Entry i maps to tab i, both in tapEntry and in the
  // comparison with activeIndex() during refresh. Only Account requires a sign-in.
  static const std::vector<SidebarItemConfig> all = {
      {material_icons::kContentPaste, titleCase("Clipboard"), false},
      {material_icons::kAccountCircle, titleCase("Account"), true},
      {material_icons::kSettings, titleCase("Settings"), false},
  };
  return all;
}

Sidebar::Sidebar(Deps deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      widthAnimation_(deps_.clock, std::chrono::milliseconds(300), easeInOutCurve()) {
  expanded_ = deps_.sidebar->state();
  // The starting width is set directly from the stored state, without animation.
  setFixedWidth(expanded_ ? kExpandedWidth : kFoldedWidth);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 32, 16, 16);
  column_->setSpacing(0);
  auto* top = new QHBoxLayout();
  logo_ = new AppLogo(expanded_, this);
  top->addWidget(logo_, 1);
  fold_ = new QToolButton(this);
  fold_->setObjectName("sidebarFold");
  fold_->setFont(material_icons::font(20));
  fold_->setAutoRaise(true);
  fold_->setCursor(Qt::SizeHorCursor);
  fold_->setStyleSheet("QToolButton { border: none; background: transparent; }");
  // The button only toggles the cubit. Width, layout and glyph follow from the stream listener and
  // refresh().
  connect(fold_, &QToolButton::clicked, this, [this] { deps_.sidebar->toggle(); });
  top->addWidget(fold_);
  auto* topBox = new QWidget(this);
  topBox->setFixedHeight(40);
  topBox->setLayout(top);
  top->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(topBox);
  // Folded, the fold button stands alone below the logo's row.
  foldedRow_ = new QHBoxLayout();
  foldedRow_->setContentsMargins(0, 8, 0, 0);
  column_->addLayout(foldedRow_);
  topRow_ = top;
  column_->addSpacing(32);
  for (std::size_t i = 0; i < entries().size(); ++i) {
    const auto& e = entries()[i];
    auto* item = new SidebarItem(
        e.icon, e.label, [this, i] { tapEntry(int(i)); }, false, deps_.clock, this);
    items_.push_back(item);
    column_->addWidget(item);
    // The 12-pixel spacing goes only between entries, not after the last one.
    if (i + 1 < entries().size()) column_->addSpacing(12);
  }
  column_->addStretch();
  storage_ = new StorageIndicator(capOf(*deps_.settings),
                                  deps_.clipboard->state().totalItemsCount(), this);
  storage_->setOnTap([this] {
    if (deps_.openHistorySettings) deps_.openHistorySettings();
  });
  column_->addWidget(storage_);

  // Refreshing on a stack change keeps the selection right when the tab is switched by something
  // other than the rail.
  if (deps_.tabs && deps_.tabs->view())
    connect(deps_.tabs->view(), &QStackedWidget::currentChanged, this, [this] { refresh(); });
  sidebarSub_ = deps_.sidebar->stream().listen([this](const bool& expanded) {
    // Repeated values are ignored, so an unchanged state restarts no animation.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    // The animation starts from the current width, which may be mid-animation. For example,
    // folding from 220 to 100 gives 220 + (100 − 220) × 0.5 = 160 at t = 0.5. The QPointer makes a
    // tick after destruction do nothing.
    const int from = width();
    const int to = expanded ? kExpandedWidth : kFoldedWidth;
    QPointer<Sidebar> self(this);
    widthAnimation_.start([self, from, to](double t) {
      if (self) self->setFixedWidth(int(from + (to - from) * t));
    });
    refresh();
  });
  clipboardSub_ = deps_.clipboard->stream().listen([this](const ClipboardState&) { refresh(); });
  settingsSub_ = deps_.settings->stream().listen([this](const SettingsState&) { refresh(); });
  if (deps_.auth) authSub_ = deps_.auth->stream().listen([this](const AuthState&) { refresh(); });
  refresh();
}

// Cancelling the subscriptions stops their listeners, which capture this, from firing after
// destruction.
Sidebar::~Sidebar() {
  sidebarSub_.cancel();
  clipboardSub_.cancel();
  settingsSub_.cancel();
  authSub_.cancel();
}

// Without a tab router, entry 0 is treated as active.
int Sidebar::activeIndex() const { return deps_.tabs ? deps_.tabs->activeIndex() : 0; }

void Sidebar::refresh() {
  logo_->setShowName(expanded_);
  // The fold button moves between rows only when it is not already in the target row, so repeated
  // refreshes do not re-add it.
  if (expanded_ && fold_->parentWidget() && foldedRow_->indexOf(fold_) >= 0) {
    foldedRow_->removeWidget(fold_);
    topRow_->addWidget(fold_);
  } else if (!expanded_ && topRow_->indexOf(fold_) >= 0) {
    topRow_->removeWidget(fold_);
    foldedRow_->addWidget(fold_, 0, Qt::AlignHCenter);
  }
  fold_->setText(material_icons::glyph(expanded_ ? material_icons::kChevronLeft
                                                 : material_icons::kChevronRight));
  const int active = activeIndex();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i]->setExpanded(expanded_);
    // An item is selected exactly when its index equals the active tab's index.
    items_[i]->setSelected(int(i) == active);
  }
  storage_->setExpanded(expanded_);
  // Counts are re-read on every refresh. StorageIndicator::setCounts ignores values that have not
  // changed.
  storage_->setCounts(capOf(*deps_.settings), deps_.clipboard->state().totalItemsCount());
}

void Sidebar::tapEntry(int index) {
  const auto& e = entries()[std::size_t(index)];
  // Without an AuthCubit the user counts as signed out. Tapping an entry that needs an account
  // then opens login and leaves the tab unchanged.
  const bool signedIn = deps_.auth && deps_.auth->state().isAuthenticated();
  if (e.requiresAuth && !signedIn) {
    if (deps_.pushLogin) deps_.pushLogin();
    return;
  }
  // The tab switch is asynchronous and detached with a label for its errors. The selection follows
  // when the stack's currentChanged reaches refresh().
  if (deps_.tabs)
    foundation::detach(deps_.tabs->setActiveIndex(index), "Switching the home tab", "Sidebar");
}

}  // namespace corvane
