/*
 * Builds the ignored-applications screen and its rows. The page draws the cubit's current settings
 * as an empty message or as a scrolling list of tiles. It redraws the whole body whenever the
 * cubit emits settings that differ from the ones shown. Each tile's Resume Tracking button hands
 * its application to toggleAppExclusion as a detached task, so the list changes only when new
 * settings come back through the stream.
 */
#include "corvane/features/settings/presentation/pages/ignored_apps_page.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "corvane/core/platform/source_app/source_app_helper.h"
#include "corvane/core/routing/stack_router.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/glyph_icon.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/settings_icons.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"

namespace corvane {

namespace {

std::shared_ptr<SettingsCubit> orLocator(std::shared_ptr<SettingsCubit> cubit) {
  // A null cubit is resolved from the service locator, so the page can be built without one passed
  // in.
  return cubit ? std::move(cubit) : foundation::getIt().get<SettingsCubit>();
}

// Passes the task to foundation::detach with a description and the "IgnoredApps" tag, so the click
// handler returns without awaiting it.
void run(QCoro::Task<void>&& task, const char* what) {
  foundation::detach(std::move(task), what, "IgnoredApps");
}

}  // namespace

IgnoredAppsTile::IgnoredAppsTile(SourceApp app, std::shared_ptr<SettingsCubit> cubit,
                                 QWidget* parent)
    : QFrame(parent), resume_(new QPushButton(QStringLiteral("Resume Tracking"), this)) {
  // The object name carries the bundle id, which is how IgnoredAppsPage::tile finds this tile
  // again.
  setObjectName(QString::fromStdString("ignored_app_tile_" + app.bundleId));
  setThemeRole(this, "card");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  row->addWidget(getIconWidget(app, currentTheme().colors.onTertiary, this));
  auto* name = new QLabel(this);
  setTextRole(name, TextRole::bodyLarge);
  name->setMinimumWidth(40);
  const QString text = QString::fromStdString(app.name);
  // Names wider than 360 pixels are cut with an ellipsis at the end; the full name stays in the
  // tooltip.
  name->setText(name->fontMetrics().elidedText(text, Qt::ElideRight, 360));
  name->setToolTip(text);
  row->addWidget(name, 1);
  setThemeRole(resume_, "textButton");
  row->addWidget(resume_);
  connect(resume_, &QPushButton::clicked, this,
          [cubit, app] { run(cubit->toggleAppExclusion(app), "Resuming an application"); });
}

IgnoredAppsPage::IgnoredAppsPage(std::shared_ptr<SettingsCubit> cubit, QWidget* parent,
                                 StackRouter* router)
    : QWidget(parent), cubit_(orLocator(std::move(cubit))) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(12, 8, 24, 4);
  bar->setSpacing(4);
  // The page is pushed over the settings: without a way back the user stays on it.
  if (router && !router->entries().empty()) {  // built before it is pushed
    back_ = new QPushButton(this);
    back_->setObjectName("ignoredAppsBack");
    back_->setIcon(glyphIcon(material_icons::kArrowBack, &ColorScheme::onSurface));
    back_->setIconSize(QSize(24, 24));
    back_->setFixedSize(40, 40);
    back_->setToolTip(QStringLiteral("Back"));
    back_->setAccessibleName(QStringLiteral("Back"));
    back_->setCursor(Qt::PointingHandCursor);
    setThemeRole(back_, "iconButton");
    // QPointer becomes null if the router is destroyed, so a click after that does nothing.
    QPointer<StackRouter> to(router);
    connect(back_, &QPushButton::clicked, this, [to] {
      if (to) to->pop();
    });
    bar->addWidget(back_);
  }
  auto* title = new QLabel(QStringLiteral("Ignored apps"), this);
  setTextRole(title, TextRole::titleLarge);
  title->setContentsMargins(back_ ? 4 : 12, 8, 0, 8);
  bar->addWidget(title, 1);
  column->addLayout(bar);
  slot_ = new QVBoxLayout();
  column->addLayout(slot_, 1);
  // The first state is drawn before listening, and shown_ keeps what is drawn so that an equal
  // emission causes no rebuild.
  shown_ = cubit_->state().settings;
  rebuild();
  // The listener captures this; the destructor cancels it so it does not run on a destroyed page.
  subscription_ = cubit_->stream().listen([this](const SettingsState& state) {
    if (state.settings == shown_) return;
    shown_ = state.settings;
    rebuild();
  });
}

IgnoredAppsPage::~IgnoredAppsPage() { subscription_.cancel(); }

IgnoredAppsTile* IgnoredAppsPage::tile(const std::string& bundleId) const {
  return body_ ? body_->findChild<IgnoredAppsTile*>(
                     QString::fromStdString("ignored_app_tile_" + bundleId))
               : nullptr;
}

void IgnoredAppsPage::rebuild() {
  // Removed from the layout and hidden at once so it stops showing, while its deletion waits for
  // the event loop.
  if (body_) {
    slot_->removeWidget(body_);
    body_->hide();
    body_->deleteLater();  // may hold the button being handled
  }
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(24, 4, 24, 24);
  // When shown_ holds no settings, the body stays empty: neither the message nor the list is
  // added.
  if (const auto& value = shown_.value()) {
    if (value->excludedApps.empty()) {
      column->addStretch();
      auto* icon = settingsIcon(settings_icons::kApps, 48, body_);
      column->addWidget(icon, 0, Qt::AlignHCenter);
      auto* text = new QLabel(QStringLiteral("No apps are currently ignored."), body_);
      setTextRole(text, TextRole::headlineMedium);
      column->addWidget(text, 0, Qt::AlignHCenter);
      column->addStretch();
    } else {
      auto* scroll = new QScrollArea(body_);
      scroll->setWidgetResizable(true);
      scroll->setFrameShape(QFrame::NoFrame);
      // The list has no parent until setWidget hands it to the scroll area, which then owns it.
      auto* list = new QWidget();
      auto* rows = new QVBoxLayout(list);
      rows->setContentsMargins(0, 0, 0, 0);
      rows->setSpacing(8);
      for (const SourceApp& app : value->excludedApps)
        rows->addWidget(new IgnoredAppsTile(app, cubit_, list));
      rows->addStretch();
      scroll->setWidget(list);
      column->addWidget(scroll);
    }
  }
  slot_->addWidget(body_);
}

}  // namespace corvane
