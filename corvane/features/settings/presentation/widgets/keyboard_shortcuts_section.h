#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/domain/user_settings.h"
#include "corvane/core/services/hotkey_manager/shortcut_action.h"
#include "foundation/async/clock.h"
#include "platform/hotkeys/hot_key.h"

class QKeyEvent;
class QLabel;
class QToolButton;
class QPushButton;

namespace corvane {

class HotkeyManagerService;

// The physical key of a key press, when it is one the hot-key text form can
// name (letters, digits, space, enter, escape): from the X key code on X11,
// else from Qt's key.
std::optional<platform::PhysicalKey> hotkeyKeyOf(const QKeyEvent& event);

// One shortcut row: shows its binding and records a new one from the
// keyboard. While it records, the global hot keys are paused so the chord
// reaches the row.
class SettingsShortcutItem : public QFrame {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kStopDelay = std::chrono::milliseconds(300);

  SettingsShortcutItem(QString title, QString description,
                       std::optional<platform::HotKey> currentHotkey,
                       std::function<void(platform::HotKey)> onChanged,
                       std::function<void()> onReset,
                       std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                       QWidget* parent = nullptr);
  ~SettingsShortcutItem() override;

  bool isRecording() const { return recording_; }
  QString fieldText() const;
  QToolButton* editButton() const { return edit_; }
  QToolButton* resetButton() const { return reset_; }
  QPushButton* cancelButton() const { return cancel_; }

  void startRecording();
  void stopRecording();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void setHotkeysPaused(bool paused);

  QString title_;
  std::optional<platform::HotKey> current_;
  std::function<void(platform::HotKey)> onChanged_;
  std::function<void()> onReset_;
  std::shared_ptr<foundation::Clock> clock_;
  bool recording_ = false;
  bool pausedHotkeys_ = false;
  std::optional<platform::HotKey> recorded_;
  std::vector<foundation::TimerHandle> stops_;
  QLabel* field_ = nullptr;
  QToolButton* edit_ = nullptr;
  QToolButton* reset_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The two shortcut rows of the usage section, for the given record.
class KeyboardShortcutsSection : public QWidget {
  Q_OBJECT
 public:
  explicit KeyboardShortcutsSection(
      UserSettings settings, std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
      QWidget* parent = nullptr);
  SettingsShortcutItem* row(ShortcutAction action) const;

 private:
  void updateHotkey(ShortcutAction action, std::optional<platform::HotKey> hotKey);
  void resetToDefault(ShortcutAction action);

  UserSettings settings_;
  SettingsShortcutItem* window_ = nullptr;
  SettingsShortcutItem* incognito_ = nullptr;
};

}  // namespace corvane
