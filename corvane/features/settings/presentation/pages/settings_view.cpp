/*
 * Builds the settings screen as a scroll area whose whole body is replaced each time the shown
 * settings record changes, or a loading, empty or error page when there is no record to show. The
 * constructor takes a snapshot from SettingsCubit, builds once, then listens on the cubit's
 * stream, and onState rebuilds only when the settings part differs. Which sections are open lives
 * in the OpenSections map: accordions write their state into it and every build reads it back, so
 * a rebuilt or reshown view keeps them as the user left them. Scrolling to a section always waits
 * for post-frame callbacks, so it measures laid-out geometry.
 */
#include "corvane/features/settings/presentation/pages/settings_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "corvane/core/domain/history_choices.h"
#include "corvane/core/domain/user.h"
#include "corvane/core/network/backend_setup.h"
#include "corvane/core/routing/stack_router.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/settings_icons.h"
#include "corvane/core/widgets/settings_items.h"
#include "corvane/features/settings/presentation/widgets/about_app_dialog.h"
#include "corvane/features/settings/presentation/widgets/keyboard_shortcuts_section.h"
#include "corvane/l10n/localizations_of.h"
#include "engine/frame/frame.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"

namespace corvane {

namespace si = settings_icons;

namespace {

// Starts a cubit call without waiting for it, labelled with what it does and with this view as its
// owner.
void run(QCoro::Task<void>&& task, const char* what) {
  foundation::detach(std::move(task), what, "SettingsView");
}

// Wraps content in a page whose stretches above and below keep it centred vertically; extra, when
// given, sits just beneath it.
QWidget* centred(QWidget* content, QWidget* extra = nullptr) {
  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->addStretch();
  column->addWidget(content, 0, Qt::AlignHCenter);
  if (extra) column->addWidget(extra, 0, Qt::AlignHCenter);
  column->addStretch();
  return page;
}

QLabel* message(const QString& text) {
  auto* label = new QLabel(text);
  setTextRole(label, TextRole::bodyLarge);
  return label;
}

}  // namespace

// A null cubit falls back to the one registered with the service locator, and a null openSections
// to a map of this view's own.
SettingsView::SettingsView(std::string section, StackRouter* router,
                           std::shared_ptr<SettingsCubit> cubit,
                           std::shared_ptr<foundation::Clock> clock,
                           std::shared_ptr<OpenSections> openSections, QWidget* parent)
    : QWidget(parent),
      section_(std::move(section)),
      router_(router),
      cubit_(cubit ? std::move(cubit) : foundation::getIt().get<SettingsCubit>()),
      clock_(std::move(clock)),
      open_(openSections ? std::move(openSections) : std::make_shared<OpenSections>()),
      scrollAnimation_(clock_, kScrollDuration, easeInOutCurve()) {
  // The section asked for is shown open.
  (*open_)[section_] = true;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Settings"), this);
  setTextRole(title, TextRole::titleLarge);
  title->setContentsMargins(24, 16, 24, 12);
  column->addWidget(title);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll_, 1);
  // Set before rebuild, because rebuild picks the page to show from it.
  shown_ = cubit_->state().settings;
  rebuild();
  // Subscribed after the first build, so onState compares each new state against the snapshot
  // already on screen.
  subscription_ = cubit_->stream().listen([this](const SettingsState& state) { onState(state); });
  // Copied so the callback scrolls to the section asked for here; a later setSection queues its
  // own scroll.
  const std::string first = section_;
  // Before the first frame the sections have no geometry to scroll to; the guarded pointer drops
  // the callback if the view is destroyed first.
  QPointer<SettingsView> self(this);
  engine::Frame::instance().addPostFrameCallback([self, first] {
    if (self) self->scrollToSection(first);
  });
  engine::Frame::instance().scheduleFrame();
}

// The subscription is cancelled first so no state reaches a view being destroyed, and the
// animation is stopped because its step writes to the scroll bar.
SettingsView::~SettingsView() {
  subscription_.cancel();
  scrollAnimation_.stop();
}

// Unlike reveal, asking for the current section again does nothing.
void SettingsView::setSection(std::string section) {
  if (section == section_) return;
  reveal(std::move(section));
}

// Expands the accordion at once when the sections are built; when they are not, the map entry
// makes the next build open it. The scroll is queued for after the frame that lays out the
// expansion.
void SettingsView::reveal(std::string section) {
  section_ = std::move(section);
  (*open_)[section_] = true;
  if (SettingsSectionGroupAccordion* view = sectionView(section_)) view->setExpanded(true);
  QPointer<SettingsView> self(this);
  engine::Frame::instance().addPostFrameCallback([self, name = section_] {
    if (self) self->scrollToSection(name);
  });
  engine::Frame::instance().scheduleFrame();
}

SettingsSectionGroupAccordion* SettingsView::sectionView(const std::string& name) const {
  auto it = sections_.find(name);
  return it == sections_.end() ? nullptr : it->second;
}

// Only the settings record decides the page, so a state whose record is equal leaves the built
// widgets and scroll offset untouched.
void SettingsView::onState(const SettingsState& state) {
  if (state.settings == shown_) return;
  shown_ = state.settings;
  rebuild();
}

void SettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Another view of the same map may have opened or closed a section meanwhile.
  for (const auto& [name, view] : sections_) {
    auto it = open_->find(name);
    // Names missing from the map keep their build default and never trigger a rebuild. One
    // mismatch is enough, because buildSections reads every entry again.
    if (it != open_->end() && it->second != view->isExpanded()) {
      rebuild();
      return;
    }
  }
}

// The accordions in sections_ belong to the body about to be dropped, so the lookup is emptied
// before anything can reach them.
void SettingsView::rebuild() {
  sections_.clear();
  // Read before the body is swapped so the new body opens at the same offset; the scroll bar
  // clamps it when the new body is shorter.
  const int scrolled = scroll_->verticalScrollBar()->value();
  QWidget* next = nullptr;
  // A successful load may still carry no record, which shows the empty page; an error offers a
  // retry through the cubit, and any other state counts as loading.
  if (shown_.isSuccess() && shown_.value()) {
    next = buildSections(*shown_.value());
  } else if (shown_.isSuccess()) {
    next = centred(message(QStringLiteral("No settings available")));
  } else if (shown_.isError()) {
    auto* retry = new QPushButton(QStringLiteral("Retry"));
    connect(retry, &QPushButton::clicked, this,
            [this] { run(cubit_->refreshSettings(), "Refreshing settings"); });
    next = centred(message(QStringLiteral("Error loading settings")), retry);
  } else {
    auto* spinner = new QProgressBar();
    // A 0 to 0 range makes QProgressBar show a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    next = centred(spinner);
  }
  // The old body may be the sender of the change being handled.
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  body_ = next;
  scroll_->setWidget(body_);
  scroll_->verticalScrollBar()->setValue(scrolled);
}

// Builds six sections in a fixed order: usage, privacy, history, appearance, sync and about. Each
// row sends its change straight to the cubit and does not touch the page itself; the page changes
// only when the cubit publishes a different record.
QWidget* SettingsView::buildSections(const UserSettings& s) {
  const AppLocalizations& texts = localizationsOf(this);
  // The row callbacks capture this copy of the shared pointer, so they do not reach through the
  // view.
  auto cubit = cubit_;
  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 4, 24, 24);
  column->setSpacing(16);
  auto add = [&](const char* name, char16_t icon, const char* title, std::vector<QWidget*> rows,
                 bool expanded) {
    // Each section opens as the map last recorded it, and only a name it has never seen uses the
    // default passed in. The map is captured by shared pointer, so later toggles are still
    // recorded into it.
    auto it = open_->find(name);
    auto* view =
        new SettingsSectionGroupAccordion(icon, QString::fromLatin1(title), rows,
                                          it == open_->end() ? expanded : it->second, clock_, page);
    view->setObjectName(QString::fromLatin1(name));
    connect(view, &SettingsSectionGroupAccordion::expandedChanged, this,
            [open = open_, key = std::string(name)](bool on) { (*open)[key] = on; });
    sections_[name] = view;
    column->addWidget(view);
  };

  add("usage", si::kKeyboard, "Usage",
      {new KeyboardShortcutsSection(s, clock_),
       new SettingsSwitchItem(
           QStringLiteral("Show source app"),
           QStringLiteral("Shows the app that copied the content to the clipboard in the item "
                          "details"),
           s.showSourceApp,
           [cubit](bool on) { run(cubit->updateShowSourceApp(on), "Saving show source app"); })},
      true);

  // Shown as the row's value: 0 excluded apps reads None, 3 reads the localized count for 3.
  const std::size_t ignored = s.excludedApps.size();
  StackRouter* router = router_;
  add("privacy", si::kPrivacy, "Privacy",
      {new SettingsSwitchItem(
           QStringLiteral("Incognito mode"),
           QStringLiteral("Disables history recording for copied items"), s.incognitoMode,
           [cubit](bool on) { run(cubit->updateIncognitoMode(on), "Saving incognito mode"); }),
       new SettingsNavigationItem(
           QStringLiteral("Ignored apps"), QStringLiteral("Apps ignored during clipboard tracking"),
           ignored == 0 ? QStringLiteral("None") : texts.appsCount(int(ignored)),
           [router] {
             // Without a router the row does nothing.
             if (!router) return;
             foundation::detach(
                 [](StackRouter* r) -> QCoro::Task<void> {
                   auto going = r->navigate(IgnoredAppsRoute());
                   co_await std::move(going);
                 }(router),
                 "Opening the ignored apps", "SettingsView");
           })},
      true);

  // Each dropdown converts between stored numbers and choices: the stored count or days picks the
  // choice shown, and a pick is turned back into a number before it is saved.
  std::vector<QWidget*> historyRows;
  historyRows.push_back(SettingsDropdownItem::of<MaxHistorySize>(
      QStringLiteral("Maximum history size"),
      QStringLiteral("Sets how much history Tarvolt can safely retain."),
      maxHistorySizeFromValue(s.maxHistoryItems), kMaxHistorySizes,
      [&texts](const MaxHistorySize& v) { return resolveLabel(v, texts); },
      [cubit](const MaxHistorySize& v) {
        run(cubit->updateMaxHistoryItems(itemCount(v)), "Saving the history size");
      }));
  historyRows.push_back(SettingsDropdownItem::of<RetentionDuration>(
      QStringLiteral("Retention days"),
      QStringLiteral("Sets how long items are kept in the clipboard"),
      retentionFromDays(s.retentionDays), kRetentionDurations,
      [&texts](const RetentionDuration& v) { return resolveLabel(v, texts); },
      [cubit](const RetentionDuration& v) {
        run(cubit->updateRetentionDays(storedDays(v)), "Saving the retention");
      }));
  add("history", si::kHistory, "History", historyRows, false);

  // Lower-cased so a stored theme name matches the selector's names whatever its case.
  QString theme = QString::fromStdString(s.theme).toLower();
  add("appearance", si::kPalette, "Appearance",
      {new SettingsThemeSelector(theme,
                                 [cubit](const QString& t) {
                                   run(cubit->updateTheme(t.toStdString()), "Saving the theme");
                                 }),
       new SettingsSwitchItem(
           QStringLiteral("Preview links"),
           QStringLiteral("Shows a preview of links in the clipboard"), s.previewLinks,
           [cubit](bool on) { run(cubit->updatePreviewLinks(on), "Saving preview links"); }),
       new SettingsSwitchItem(
           QStringLiteral("Preview images"),
           QStringLiteral("Shows a preview of images in the clipboard"), s.previewImages,
           [cubit](bool on) { run(cubit->updatePreviewImages(on), "Saving preview images"); })},
      false);

  // Only a signed-in user's settings reach the server: for anyone else the switch would do
  // nothing, so it is shown off and cannot be turned on.
  const bool canSync = !s.userId.empty() && s.userId != User::kAnonymousId;
  // The description tells which case applies: signed in, a backend that needs a sign-in first, or
  // a build with no backend.
  auto* autoSync = new SettingsSwitchItem(
      QStringLiteral("Auto sync"),
      canSync               ? QStringLiteral("Syncs the clipboard with the server automatically")
      : backendConfigured() ? QStringLiteral("Sign in to sync the clipboard with the server")
                            : QStringLiteral("Sync is not available in this build of Tarvolt"),
      canSync && s.autoSync,
      [cubit](bool on) { run(cubit->updateAutoSync(on), "Saving auto sync"); });
  // When syncing cannot happen, the row stays visible with its toggle disabled.
  autoSync->toggle()->setEnabled(canSync);
  std::vector<QWidget*> syncRows{autoSync};
  // The interval row exists only while auto sync is on, so switching sync on shows it with the
  // rebuild for the new record.
  if (canSync && s.autoSync) {
    // Choices in minutes.
    static const int kIntervals[] = {1, 5, 10, 15, 30, 60};
    syncRows.push_back(SettingsDropdownItem::of<int>(
        QStringLiteral("Auto sync interval"),
        QStringLiteral("Sets how often the clipboard is synced with the server"),
        s.syncIntervalMinutes, kIntervals, [&texts](const int& m) { return texts.minutesCount(m); },
        [cubit](const int& m) { run(cubit->updateSyncInterval(m), "Saving the sync interval"); }));
  }
  add("sync", si::kSync, "Sync", syncRows, false);

  // The dialog callback checks this pointer because the row may outlive the view. The dialog is
  // parented to the view's window, deletes itself on close, and open() returns without waiting for
  // it.
  QPointer<SettingsView> self(this);
  add("about", si::kInfo, "About",
      {new SettingsNavigationItem(
          QStringLiteral("About Tarvolt"),
          QStringLiteral("A modern clipboard manager that helps you keep your clipboard history "
                         "under control."),
          std::nullopt,
          [self] {
            if (!self) return;
            auto* dialog = new AboutAppDialog(self->window());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
          })},
      false);
  // The trailing stretch keeps the sections at the top when they are shorter than the viewport.
  column->addStretch();
  return page;
}

// Does nothing while the sections are not built, as on the loading or error page. Otherwise it
// waits one more frame, so an expansion just requested has been laid out.
void SettingsView::scrollToSection(const std::string& name) {
  SettingsSectionGroupAccordion* target = sectionView(name);
  if (!target || !body_) return;
  QPointer<SettingsView> self(this);
  engine::Frame::instance().addPostFrameCallback([self, name] {
    if (!self) return;
    // Looked up again by name, since a rebuild between the frames replaces the accordion found
    // above.
    SettingsSectionGroupAccordion* view = self->sectionView(name);
    if (!view) return;
    // Brings the body's size up to its contents before its coordinates are read.
    self->body_->adjustSize();
    QScrollBar* bar = self->scroll_->verticalScrollBar();
    const int from = bar->value();
    // Towards the section's top, not the end of the list as long now: a section
    // opening meanwhile makes room for it, and the bar keeps each step in range.
    const int to = view->mapTo(self->body_, QPoint(0, 0)).y();
    if (from == to) return;
    // Each step sets from plus that share of the distance: from 100 to 400 at progress 0.5 gives
    // 100 + lround(150) = 250.
    self->scrollAnimation_.start([self, from, to](double t) {
      if (self)
        self->scroll_->verticalScrollBar()->setValue(from + int(std::lround((to - from) * t)));
    });
  });
  engine::Frame::instance().scheduleFrame();
}

}  // namespace corvane
