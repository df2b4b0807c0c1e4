/*
 * Holds the theme currently on the application and the controller that chooses it. ThemeController
 * turns the settings text and, in system mode, the desktop's scheme into a brightness. Only when
 * that brightness changes does it call applyTheme, which sets the font, palette and style sheet
 * and then signals followers.
 */
#include "corvane/core/theme/theme_controller.h"

#include <QApplication>
#include <QWidget>

#include "corvane/core/widgets/clock_animation.h"
#include "corvane/core/widgets/transition_overlay.h"

namespace corvane {

namespace {
// Points at the ThemeData last applied; applyTheme stores the address, so whatever it is given
// must outlive later reads.
const ThemeData* current = nullptr;
}  // namespace

ThemeSignals& ThemeSignals::instance() {
  // Never destroyed: followers may outlive static destruction order.
  static auto* signals_ = new ThemeSignals;
  return *signals_;
}

void followTheme(QObject* context, std::function<void()> restyle) {
  restyle();
  // Connected with context as receiver, so the slot is dropped when context is destroyed.
  QObject::connect(&ThemeSignals::instance(), &ThemeSignals::applied, context, std::move(restyle));
}

const ThemeData& currentTheme() { return current ? *current : AppTheme::dark(); }

void applyTheme(const ThemeData& theme) {
  current = &theme;
  QApplication::setFont(AppTextStyle::bodyMedium().font());
  QApplication::setPalette(theme.palette());
  qApp->setStyleSheet(theme.styleSheet());
  Q_EMIT ThemeSignals::instance().applied();
}

ThemeController::ThemeController(std::shared_ptr<platform::SystemAppearance> desktop,
                                 std::shared_ptr<foundation::Clock> clock, QObject* parent)
    : QObject(parent), desktop_(std::move(desktop)), clock_(std::move(clock)) {
  if (desktop_) {
    connect(desktop_.get(), &platform::SystemAppearance::colorSchemeChanged, this, [this] {
      if (mode_ == ThemeMode::system) update(true);
    });
  }
}

void ThemeController::setThemeText(const std::optional<std::string>& theme) {
  // text_ is empty only before the first call, so the first call always goes on, even with no
  // settings; that first application is not animated, since applied_ is still false.
  if (text_ && *text_ == theme) return;
  text_ = theme;
  mode_ = themeModeFromText(theme);
  update(applied_);
}

void ThemeController::update(bool animate) {
  const auto desktop = mode_ == ThemeMode::system && desktop_
                           ? desktop_->colorScheme()
                           : platform::ColorSchemePreference::noPreference;
  const Brightness next = resolveBrightness(mode_, desktop);
  // Switching from dark to system on a dark desktop changes mode_ but not the brightness, so
  // nothing is reapplied and no signal is sent.
  if (applied_ && next == brightness_) return;
  brightness_ = next;
  apply(animate);
}

void ThemeController::apply(bool animate) {
  struct Shot {
    QWidget* window;
    QPixmap before;
  };
  std::vector<Shot> shots;
  // Snapshots are taken before the theme changes so that each overlay fades from the old look;
  // hidden or zero-sized windows are skipped.
  if (animate) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && !w->size().isEmpty()) shots.push_back({w, w->grab()});
    }
  }
  applyTheme(theme());
  applied_ = true;
  ++applications_;
  for (auto& shot : shots) {
    TransitionOverlay::crossFade(shot.window, shot.before, clock_, kTransition, easeInOutCurve());
  }
  Q_EMIT themeChanged(brightness_);
}

}  // namespace corvane
