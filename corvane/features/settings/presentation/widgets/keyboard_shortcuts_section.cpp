/*
 * Lets the user rebind two global hotkeys from the settings page. After its edit button is
 * pressed, each SettingsShortcutItem row pauses the hotkey service and takes the next
 * modifier-plus-key press as a chord. After kStopDelay it stops recording and hands the chord to
 * its owner. KeyboardShortcutsSection owns the two rows. It turns a chord or a reset into
 * applyHotkey, which registers or unregisters it with HotkeyManagerService. applyHotkey then saves
 * the new shortcut map through SettingsCubit and restores the previous map when any step throws.
 */
#include "corvane/features/settings/presentation/widgets/keyboard_shortcuts_section.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "corvane/core/services/hotkey_manager/hotkey_manager_service.h"
#include "corvane/core/services/hotkey_manager/hotkey_utils.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/settings_icons.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"
#include "foundation/log/log.h"

namespace corvane {

using platform::HotKey;
using platform::HotKeyModifier;
using platform::PhysicalKey;

namespace {

const foundation::Log kLog("hotkeys", "KeyboardShortcutsSection");

// X key codes are the kernel's input codes plus 8 (evdev and xkb's usual keymaps).
std::optional<PhysicalKey> fromX11KeyCode(quint32 code) {
  if (code < 8) return std::nullopt;
  static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Kernel code of each letter row's first key: code 24 gives input 16, offset 0 in the first row,
  // so q; code 38 gives input 30, so a.
  static const int kRowStarts[] = {16, 30, 44};
  const int input = int(code) - 8;
  for (int r = 0; r < 3; ++r) {
    const int at = input - kRowStarts[r];
    if (at >= 0 && at < int(std::strlen(kRows[r]))) return platform::keys::letter(kRows[r][at]);
  }
  // The digit keys run from 2 to 10 for 1 to 9, then 11 for 0: input 4 gives '3'.
  if (input >= 2 && input <= 10) return platform::keys::digit(char('1' + input - 2));
  if (input == 11) return platform::keys::digit('0');
  if (input == 1) return platform::keys::kEscape;
  // Two codes map to Enter.
  if (input == 28 || input == 96) return platform::keys::kEnter;
  if (input == 57) return platform::keys::kSpace;
  // Any other code gives nothing, so such a press is not recorded.
  return std::nullopt;
}

// Covers the same keys by Qt's key value: Key_C gives 'a' + 2, so c; Return and keypad Enter both
// give Enter.
std::optional<PhysicalKey> fromQtKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return platform::keys::letter(char('a' + key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return platform::keys::digit(char('0' + key - Qt::Key_0));
  if (key == Qt::Key_Space) return platform::keys::kSpace;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return platform::keys::kEnter;
  if (key == Qt::Key_Escape) return platform::keys::kEscape;
  return std::nullopt;
}

// A modifier pressed alone is not a chord; the row keeps waiting for a key that is not one.
bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

// Null when no service is registered, which makes pausing and resuming do nothing.
std::shared_ptr<HotkeyManagerService> hotkeyService() {
  auto& locator = foundation::getIt();
  if (!locator.isRegistered<HotkeyManagerService>()) return nullptr;
  return locator.get<HotkeyManagerService>();
}

// Skips saving once the section is gone; the cubit comes from the service locator.
QCoro::Task<void> saveShortcuts(QPointer<QWidget> section,
                                std::map<std::string, std::string> shortcuts) {
  if (!section) co_return;
  auto saving = foundation::getIt().get<SettingsCubit>()->updateShortcuts(std::move(shortcuts));
  co_await std::move(saving);
}

QCoro::Task<void> applyHotkey(QPointer<QWidget> section,
                              std::map<std::string, std::string> original, ShortcutAction action,
                              std::optional<HotKey> hotKey) {
  // Starts as a copy of the map the section was built with, so the recovery path still has the
  // untouched original.
  std::map<std::string, std::string> changed = original;
  const std::string key(action.key());
  try {
    auto service = foundation::getIt().get<HotkeyManagerService>();
    if (hotKey) {
      auto registering = service->registerHotkey(action, *hotKey);
      co_await std::move(registering);
      // The map changes only after registration has succeeded.
      changed[key] = HotkeyUtils::hotkeyToString(hotKey);
    } else {
      auto unregistering = service->unregisterHotkey(action);
      co_await std::move(unregistering);
      changed.erase(key);
    }
    auto saving = saveShortcuts(section, changed);
    co_await std::move(saving);
    // Returns past the recovery below, which runs only after an exception.
    co_return;
  } catch (...) {
    const auto e = std::current_exception();
    kLog.error("Failed to update hotkey for " + key, e, foundation::stackTraceOf(e));
  }
  // The recovery sits outside the catch because co_await is not allowed inside a handler; it is
  // skipped once the section is gone.
  if (!section) co_return;
  // A refused chord has already cost the action its previous one, and the
  // unchanged map saved below does not make the settings listener reload it.
  auto rebinding = foundation::getIt().get<HotkeyManagerService>()->loadShortcutsFromMap(original);
  co_await std::move(rebinding);
  auto restoring = saveShortcuts(section, original);
  co_await std::move(restoring);
}

}  // namespace

// On X11 with a native scan code, the scan code alone decides, so the key is found by position
// rather than by layout, and an unmapped scan code gives nothing. Elsewhere Qt's key value is
// used.
std::optional<PhysicalKey> hotkeyKeyOf(const QKeyEvent& event) {
  if (QGuiApplication::platformName() == QLatin1String("xcb") && event.nativeScanCode() != 0)
    return fromX11KeyCode(event.nativeScanCode());
  return fromQtKey(event.key());
}

// The row shows the title and description, a chip with the chord, and edit, reset and cancel
// buttons; refresh fills in the chip and decides which buttons are visible.
SettingsShortcutItem::SettingsShortcutItem(QString title, QString description,
                                           std::optional<HotKey> currentHotkey,
                                           std::function<void(HotKey)> onChanged,
                                           std::function<void()> onReset,
                                           std::shared_ptr<foundation::Clock> clock,
                                           QWidget* parent)
    : QFrame(parent),
      title_(std::move(title)),
      current_(std::move(currentHotkey)),
      onChanged_(std::move(onChanged)),
      onReset_(std::move(onReset)),
      clock_(std::move(clock)) {
  // Clicking the row gives it keyboard focus.
  setFocusPolicy(Qt::ClickFocus);
  setObjectName(QStringLiteral("shortcutRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  // Wrapped, so the row fits the settings tab beside the sidebar.
  auto* titleLabel = new QLabel(title_, this);
  titleLabel->setWordWrap(true);
  setTextRole(titleLabel, TextRole::bodyLarge);
  texts->addWidget(titleLabel);
  auto* descriptionLabel = new QLabel(description, this);
  descriptionLabel->setWordWrap(true);
  setTextRole(descriptionLabel, TextRole::bodySmall);
  texts->addWidget(descriptionLabel);
  row->addLayout(texts, 1);

  field_ = new QLabel(this);
  setThemeRole(field_, "chip");
  field_->setMinimumWidth(150);
  field_->setAlignment(Qt::AlignCenter);
  row->addWidget(field_);

  auto iconButton = [this](char16_t icon, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setText(material_icons::glyph(icon));
    b->setFont(material_icons::font(18));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    // The buttons never take focus, so key presses keep reaching the row while it records.
    b->setFocusPolicy(Qt::NoFocus);
    setThemeRole(b, "iconButton");
    return b;
  };
  edit_ = iconButton(settings_icons::kEdit, QStringLiteral("Edit Shortcut"));
  reset_ = iconButton(settings_icons::kRestore, QStringLiteral("Reset to Default"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setFocusPolicy(Qt::NoFocus);
  setThemeRole(cancel_, "textButton");
  row->addWidget(edit_);
  row->addWidget(reset_);
  row->addWidget(cancel_);
  connect(edit_, &QToolButton::clicked, this, [this] { startRecording(); });
  connect(reset_, &QToolButton::clicked, this, [this] {
    if (onReset_) onReset_();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { stopRecording(); });
  refresh();
}

// Cancels pending stop timers so none is left running, and lifts any pause left by a recording
// that never finished.
SettingsShortcutItem::~SettingsShortcutItem() {
  for (auto& stop : stops_) stop.cancel();
  setHotkeysPaused(false);
}

QString SettingsShortcutItem::fieldText() const { return field_->text(); }

// While recording, the chip shows the chord taken so far or a prompt; otherwise it shows the saved
// chord or Not set. The border and chip take the highlight colour only while recording, and cancel
// swaps places with edit and reset.
void SettingsShortcutItem::refresh() {
  if (recording_)
    field_->setText(recorded_ ? QString::fromStdString(HotkeyUtils::hotkeyToString(recorded_))
                              : QStringLiteral("Press key combination..."));
  else
    field_->setText(current_ ? QString::fromStdString(HotkeyUtils::hotkeyToString(current_))
                             : QStringLiteral("Not set"));
  const QColor primary = palette().color(QPalette::Highlight);
  setStyleSheet(recording_ ? QStringLiteral("#shortcutRow { border: 1px solid %1; border-radius: "
                                            "10px; } #shortcutRow QLabel[themeRole=\"chip\"] { "
                                            "color: %1; border: 1px solid %1; }")
                                 .arg(primary.name())
                           : QStringLiteral("#shortcutRow { border: 1px solid palette(mid); "
                                            "border-radius: 10px; }"));
  cancel_->setVisible(recording_);
  edit_->setVisible(!recording_);
  reset_->setVisible(!recording_);
}

void SettingsShortcutItem::setHotkeysPaused(bool paused) {
  // Repeating the current state does nothing, so each pause is matched by one resume; without a
  // service the flag is left as it was.
  if (paused == pausedHotkeys_) return;
  auto service = hotkeyService();
  if (!service) return;
  pausedHotkeys_ = paused;
  foundation::detach(paused ? service->pause() : service->resume(),
                     paused ? "Pausing hotkeys" : "Resuming hotkeys", "KeyboardShortcutsSection");
}

// Drops any chord from an earlier recording and takes focus so keyPressEvent receives the keys.
void SettingsShortcutItem::startRecording() {
  recording_ = true;
  recorded_.reset();
  setHotkeysPaused(true);
  setFocus(Qt::OtherFocusReason);
  refresh();
}

void SettingsShortcutItem::stopRecording() {
  recording_ = false;
  clearFocus();
  // Grabs come back before the new chord is registered, so it is grabbed once.
  setHotkeysPaused(false);
  refresh();
  // A chord recorded before this point goes to onChanged_; with none, nothing is applied.
  if (recorded_ && onChanged_) onChanged_(*recorded_);
}

void SettingsShortcutItem::keyPressEvent(QKeyEvent* event) {
  // Outside recording, and for auto-repeats, keys go to the frame as usual.
  if (!recording_ || event->isAutoRepeat()) return QFrame::keyPressEvent(event);
  const Qt::KeyboardModifiers held = event->modifiers();
  std::vector<HotKeyModifier> modifiers;
  if (held & Qt::ControlModifier) modifiers.push_back(HotKeyModifier::control);
  if (held & Qt::ShiftModifier) modifiers.push_back(HotKeyModifier::shift);
  if (held & Qt::AltModifier) modifiers.push_back(HotKeyModifier::alt);
  if (held & Qt::MetaModifier) modifiers.push_back(HotKeyModifier::meta);
  // Accepted even when ignored below, so a key pressed while recording does not propagate to
  // parent widgets.
  event->accept();
  // A chord needs at least one modifier and a key that is not itself a modifier: pressing Ctrl and
  // then K records only at K.
  if (modifiers.empty() || isModifierKey(event->key())) return;
  // A key the text form cannot name would be stored as a text nothing parses.
  const std::optional<PhysicalKey> key = hotkeyKeyOf(*event);
  if (!key) return;
  // Each new chord replaces the last one and starts another stop timer; timers that have already
  // fired are pruned first so stops_ does not keep growing.
  recorded_ = HotkeyUtils::freshHotkey(*key, std::move(modifiers));
  refresh();
  QPointer<SettingsShortcutItem> self(this);
  std::erase_if(stops_, [](const foundation::TimerHandle& t) { return !t.isActive(); });
  stops_.push_back(clock_->singleShot(kStopDelay, [self] {
    if (self) self->stopRecording();
  }));
}

KeyboardShortcutsSection::KeyboardShortcutsSection(UserSettings settings,
                                                   std::shared_ptr<foundation::Clock> clock,
                                                   QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // A missing entry shows as Not set; a present one is parsed from its stored text.
  auto binding = [this](ShortcutAction action) -> std::optional<HotKey> {
    auto it = settings_.shortcuts.find(std::string(action.key()));
    if (it == settings_.shortcuts.end()) return std::nullopt;
    return HotkeyUtils::parseHotkeyString(it->second);
  };
  auto makeRow = [&](ShortcutAction action, const char* title, const char* description) {
    return new SettingsShortcutItem(
        QString::fromLatin1(title), QString::fromLatin1(description), binding(action),
        [this, action](HotKey h) { updateHotkey(action, std::move(h)); },
        [this, action] { resetToDefault(action); }, clock, this);
  };
  window_ =
      makeRow(ShortcutAction::toggleWindow, "Toggle window (Shortcut)", "Show or hide Tarvolt");
  incognito_ = makeRow(ShortcutAction::toggleIncognito, "Toggle Incognito Mode (Shortcut)",
                       "Enable or disable incognito mode");
  column->addWidget(window_);
  column->addWidget(incognito_);
}

// Null for any action without a row.
SettingsShortcutItem* KeyboardShortcutsSection::row(ShortcutAction action) const {
  if (action == ShortcutAction::toggleWindow) return window_;
  if (action == ShortcutAction::toggleIncognito) return incognito_;
  return nullptr;
}

// Runs detached. The guarded pointer lets applyHotkey skip saving and recovery once the section is
// gone.
void KeyboardShortcutsSection::updateHotkey(ShortcutAction action, std::optional<HotKey> hotKey) {
  foundation::detach(
      applyHotkey(QPointer<QWidget>(this), settings_.shortcuts, action, std::move(hotKey)),
      "Updating a hotkey", "KeyboardShortcutsSection");
}

// A reset follows the same path as a recorded chord: it registers the action's default and saves
// it.
void KeyboardShortcutsSection::resetToDefault(ShortcutAction action) {
  updateHotkey(action, HotkeyUtils::defaultHotkey(action));
}

}  // namespace corvane
