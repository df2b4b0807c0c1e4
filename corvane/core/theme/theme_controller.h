#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "corvane/core/theme/theme_mode.h"
#include "foundation/async/clock.h"

namespace corvane {

// Puts the chosen theme on the application (palette, style sheet, font) and
// animates a change over 200 ms: every shown window cross-fades from its old
// look. In "system" mode it follows the desktop's changes. UI thread only.
class ThemeController : public QObject {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kTransition = std::chrono::milliseconds(200);

  ThemeController(std::shared_ptr<platform::SystemAppearance> desktop,
                  std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                  QObject* parent = nullptr);

  // The settings' theme text (absent while no settings are loaded). The same
  // text as before changes nothing.
  void setThemeText(const std::optional<std::string>& theme);

  ThemeMode mode() const { return mode_; }
  Brightness brightness() const { return brightness_; }
  const ThemeData& theme() const { return AppTheme::of(brightness_); }
  // How often a theme was put on the application.
  int applications() const { return applications_; }

 Q_SIGNALS:
  void themeChanged(corvane::Brightness brightness);

 private:
  void update(bool animate);
  void apply(bool animate);

  std::shared_ptr<platform::SystemAppearance> desktop_;
  std::shared_ptr<foundation::Clock> clock_;
  std::optional<std::optional<std::string>> text_;
  ThemeMode mode_ = ThemeMode::dark;
  Brightness brightness_ = Brightness::dark;
  bool applied_ = false;
  int applications_ = 0;
};

// Puts a theme on the application at once.
void applyTheme(const ThemeData& theme);
// The theme last put on the application (dark before any).
const ThemeData& currentTheme();

// Tells when a theme was put on the application (after palette and style sheet).
class ThemeSignals : public QObject {
  Q_OBJECT
 public:
  static ThemeSignals& instance();
 Q_SIGNALS:
  void applied();

 private:
  ThemeSignals() = default;
};

// Runs `restyle` now and again after every theme put on the application, for
// as long as `context` lives: views that bake theme colours into style sheets
// or icons when they are built follow a change of theme this way.
void followTheme(QObject* context, std::function<void()> restyle);

}  // namespace corvane
