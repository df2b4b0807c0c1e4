#include <gtest/gtest.h>

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "corvane/core/services/hotkey_manager/hotkey_manager_service_impl.h"
#include "corvane/core/services/hotkey_manager/hotkey_utils.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"
#include "corvane/features/settings/presentation/widgets/keyboard_shortcuts_section.h"
#include "foundation/async/event_loop.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/di/service_locator.h"
#include "platform/hotkeys/x11_hot_key_facility.h"
#include "tests/e2e/e2e_support.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_hotkey_press_targets.h"
#include "tests/fakes/fake_settings_repository.h"

using foundation::runUntilDone;

namespace {

// Not a lambda coroutine: its captures would end with the lambda.
QCoro::Task<void> flipVisible(QWidget* window) {
  window->setVisible(!window->isVisible());
  co_return;
}

std::string bound(const corvane::HotkeyManagerServiceImpl& service, corvane::ShortcutAction a) {
  for (const auto& [action, hotKey] : service.registered())
    if (action == a) return corvane::HotkeyUtils::hotkeyToString(hotKey);
  return {};
}

}  // namespace

TEST(ShortcutEditorE2e, ARecordedChordTogglesTheWindowAndResetBringsBackTheDefaults) {
  using corvane::ShortcutAction;
  foundation::setHydratedStorage(std::make_shared<foundation::InMemoryHydratedStorage>());
  auto clock = foundation::systemClock();
  auto repository = std::make_shared<test_fakes::FakeSettingsRepository>(clock);
  auto cubit = std::make_shared<corvane::SettingsCubit>(
      std::make_shared<test_fakes::FakeAuthRepository>(), repository, clock);
  ASSERT_TRUE(e2e::waitUntil([&]() { return cubit->state().settings.value().has_value(); }));

  QWidget window;
  window.setWindowTitle("Shortcut editor");
  window.resize(640, 600);
  // The window toggles itself; private-session presses are counted.
  auto targets = std::make_shared<test_fakes::FakeHotkeyPressTargets>();
  targets->incognito = false;
  targets->onToggle = [&window]() { return flipVisible(&window); };
  auto hotkeys = std::make_shared<corvane::HotkeyManagerServiceImpl>(
      std::make_shared<platform::X11HotKeyFacility>(), targets);
  auto& locator = foundation::getIt();
  locator.registerSingleton<corvane::SettingsCubit>(cubit);
  locator.registerSingleton<corvane::HotkeyManagerService>(hotkeys);
  runUntilDone(hotkeys->initialize());
  runUntilDone(hotkeys->registerDefaultHotkeys());

  auto* layout = new QVBoxLayout(&window);
  // The settings screen rebuilds its rows from each saved record.
  auto* view = new corvane::SettingsView("usage", nullptr, cubit, clock);
  layout->addWidget(view);
  const auto rowOf = [view](ShortcutAction action) -> corvane::SettingsShortcutItem* {
    for (auto* s : view->findChildren<corvane::KeyboardShortcutsSection*>())
      if (s->isVisible()) return s->row(action);
    return nullptr;
  };
  window.show();
  window.activateWindow();
  ASSERT_TRUE(e2e::waitUntil([&]() { return window.isActiveWindow(); }));

  // Recording: the global chords are let go, so the keys reach the row.
  // The row goes when the saved record rebuilds the section.
  QPointer<corvane::SettingsShortcutItem> row = rowOf(ShortcutAction::toggleWindow);
  row->editButton()->click();
  ASSERT_TRUE(e2e::waitUntil([&]() { return hotkeys->isPaused() && row && row->hasFocus(); }));
  ASSERT_TRUE(e2e::key("F5"));  // outside the key map: ignored
  ASSERT_TRUE(e2e::key("ctrl+shift+v"));
  ASSERT_TRUE(e2e::waitUntil([&]() { return !row || !row->isRecording(); }));
  EXPECT_EQ(targets->toggles, 0) << "the chord reached the recorder, not the action";
  ASSERT_TRUE(e2e::waitUntil([&]() {
    return !hotkeys->isPaused() &&
           repository->rows.at("anonymous").shortcuts.at("toggle_window") == "Ctrl + Shift + V";
  }));

  // The saved record rebuilds the rows: wait for the old one to go.
  ASSERT_TRUE(e2e::waitUntil([&]() { return !row; }));
  row = rowOf(ShortcutAction::toggleWindow);
  ASSERT_TRUE(row);
  row->editButton()->click();
  ASSERT_TRUE(e2e::waitUntil([&]() { return hotkeys->isPaused() && row && row->hasFocus(); }));
  ASSERT_TRUE(e2e::key("ctrl+alt+j"));
  ASSERT_TRUE(e2e::waitUntil([&]() { return !row || !row->isRecording(); }));
  ASSERT_TRUE(e2e::waitUntil([&]() {
    return bound(*hotkeys, ShortcutAction::toggleWindow) == "Ctrl + Alt + J" &&
           repository->rows.at("anonymous").shortcuts.at("toggle_window") == "Ctrl + Alt + J";
  })) << bound(*hotkeys, ShortcutAction::toggleWindow);
  EXPECT_FALSE(hotkeys->isPaused());
  e2e::screenshot("shortcut_editor_recorded");

  ASSERT_TRUE(e2e::key("ctrl+alt+j"));
  ASSERT_TRUE(e2e::waitUntil([&]() { return targets->toggles == 1 && !window.isVisible(); }));
  // Presses are handled in order: once the later chord has acted, the old one had its turn.
  ASSERT_TRUE(e2e::key("ctrl+shift+v"));
  ASSERT_TRUE(e2e::key("super+shift+i"));
  ASSERT_TRUE(e2e::waitUntil([&]() { return targets->incognitoUpdates.size() == 1u; }))
      << "the other chord was grabbed again";
  EXPECT_EQ(targets->toggles, 1) << "the old chord no longer toggles";

  // Reset to Default on both rows: Super+Shift+L and Super+Shift+I, which no common program
  // of the desktop uses.
  ASSERT_TRUE(e2e::key("ctrl+alt+j"));
  ASSERT_TRUE(e2e::waitUntil([&]() { return targets->toggles == 2 && window.isVisible(); }));
  rowOf(ShortcutAction::toggleWindow)->resetButton()->click();
  ASSERT_TRUE(e2e::waitUntil([&]() {
    return repository->rows.at("anonymous").shortcuts.at("toggle_window") == "Shift + Cmd + L" &&
           rowOf(ShortcutAction::toggleWindow) &&
           rowOf(ShortcutAction::toggleWindow)->fieldText() == "Shift + Cmd + L";
  }));
  rowOf(ShortcutAction::toggleIncognito)->resetButton()->click();
  ASSERT_TRUE(e2e::waitUntil([&]() {
    const auto& stored = repository->rows.at("anonymous").shortcuts;
    return stored.count("toggle_incognito") && stored.at("toggle_window") == "Shift + Cmd + L" &&
           stored.at("toggle_incognito") == "Shift + Cmd + I";
  }));
  ASSERT_TRUE(e2e::key("super+shift+l"));
  ASSERT_TRUE(e2e::waitUntil([&]() { return targets->toggles == 3 && !window.isVisible(); }));
  ASSERT_TRUE(e2e::key("ctrl+alt+j"));
  ASSERT_TRUE(e2e::key("super+shift+i"));
  ASSERT_TRUE(e2e::waitUntil([&]() { return targets->incognitoUpdates.size() == 2u; }));
  EXPECT_EQ(targets->toggles, 3) << "the recorded chord went with the reset";

  runUntilDone(hotkeys->dispose());
  cubit->close();
  foundation::flushEvents();
}
