#include <gtest/gtest.h>

#include "corvane/core/services/hotkey_manager/hotkey_manager_service_impl.h"
#include "corvane/core/services/hotkey_manager/hotkey_utils.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_hot_key_facility.h"
#include "tests/fakes/fake_hotkey_press_targets.h"

using namespace corvane;
using foundation::runUntilDone;
using platform::HotKeyModifier;
namespace keys = platform::keys;

namespace {

using FakeTargets = test_fakes::FakeHotkeyPressTargets;

struct Fixture {
  std::shared_ptr<platform::FakeHotKeyFacility> facility =
      std::make_shared<platform::FakeHotKeyFacility>();
  std::shared_ptr<FakeTargets> targets = std::make_shared<FakeTargets>();
  HotkeyManagerServiceImpl service{facility, targets};

  std::vector<std::string> boundActions() const {
    std::vector<std::string> out;
    for (const auto& [action, hotKey] : service.registered())
      out.push_back(std::string(action.key()) + "=" + HotkeyUtils::hotkeyToString(hotKey));
    return out;
  }
  // Presses the combination and lets the detached press handling finish.
  int press(platform::PhysicalKey key, std::set<HotKeyModifier> modifiers) {
    const int fired = facility->press(key, modifiers);
    foundation::flushEvents();
    return fired;
  }
};

// The defaults' modifiers: Super ("Cmd") and Shift.
const std::set<HotKeyModifier> kSuperShift{HotKeyModifier::meta, HotKeyModifier::shift};

}  // namespace

TEST(HotkeyManagerService, InitializeClearsTheProcessesHotKeysOnce) {
  Fixture f;
  foundation::CapturingLogSink log;
  runUntilDone(f.service.initialize());
  runUntilDone(f.service.initialize());
  EXPECT_EQ(f.facility->calls, (std::vector<std::string>{"unregisterAll"}));
  EXPECT_TRUE(f.service.isInitialized());
  EXPECT_EQ(log.matching("Hotkey manager initialized", "HotkeyManagerService").size(), 1u);
  runUntilDone(f.service.dispose());
  EXPECT_FALSE(f.service.isInitialized());
}

TEST(HotkeyManagerService, DefaultsBindTheWindowAndThePrivateSession) {
  Fixture f;
  foundation::CapturingLogSink log;
  runUntilDone(f.service.registerDefaultHotkeys());
  EXPECT_EQ(f.boundActions(), (std::vector<std::string>{"toggle_window=Shift + Cmd + L",
                                                        "toggle_incognito=Shift + Cmd + I"}));
  EXPECT_TRUE(log.contains("Registered default hotkeys"));
  EXPECT_EQ(log.matching("Registered hotkey for toggle_window: HotKey(identifier: ").size(), 1u);

  EXPECT_EQ(f.press(keys::letter('l'), kSuperShift), 1);
  EXPECT_EQ(f.targets->toggles, 1);
  EXPECT_EQ(f.targets->shortcutUses, 1);
  EXPECT_TRUE(log.contains("Hotkey pressed: toggle_window"));
}

TEST(HotkeyManagerService, APrivateSessionKeyBeforeAnySettingsValueChangesNothing) {
  Fixture f;
  runUntilDone(f.service.registerDefaultHotkeys());
  f.press(keys::letter('i'), kSuperShift);
  EXPECT_TRUE(f.targets->incognitoUpdates.empty());

  f.targets->incognito = false;
  f.press(keys::letter('i'), kSuperShift);
  f.targets->incognito = true;
  f.press(keys::letter('i'), kSuperShift);
  EXPECT_EQ(f.targets->incognitoUpdates, (std::vector<bool>{true, false}));
}

TEST(HotkeyManagerService, ASettingsMapReplacesTheStartUpBindings) {
  Fixture f;
  foundation::CapturingLogSink log;
  runUntilDone(f.service.registerDefaultHotkeys());
  runUntilDone(f.service.loadShortcutsFromMap(
      {{"toggle_window", "Cmd + Shift + L"}, {"open_sesame", "Ctrl + O"}}));
  EXPECT_EQ(f.boundActions(), (std::vector<std::string>{"toggle_window=Shift + Cmd + L"}));
  EXPECT_TRUE(
      log.contains("Skipping unknown shortcut action: open_sesame. Available actions: "
                   "toggle_window, toggle_incognito, clear_clipboard, search_clipboard"));
  EXPECT_TRUE(log.contains("Unregistered deleted shortcut for toggle_incognito"));
  EXPECT_TRUE(log.contains("Loaded 2 shortcuts from settings"));
  EXPECT_EQ(f.facility->registered.size(), 1u) << "the facility holds only the new binding";

  EXPECT_EQ(f.press(keys::letter('i'), kSuperShift), 0);
  EXPECT_EQ(f.press(keys::letter('l'), kSuperShift), 1);
  EXPECT_EQ(f.targets->toggles, 1);
}

TEST(HotkeyManagerService, AnUnparsableTextDropsTheActionsBindingAndTheRestStillLoad) {
  Fixture f;
  foundation::CapturingLogSink log;
  runUntilDone(f.service.registerDefaultHotkeys());
  runUntilDone(f.service.loadShortcutsFromMap({{"clear_clipboard", "Ctrl + Alt + K"},
                                               {"toggle_incognito", "Ctrl + Shift + "},
                                               {"toggle_window", "Ctrl + F5"}}));
  EXPECT_EQ(f.boundActions(), (std::vector<std::string>{"clear_clipboard=Ctrl + Alt + K"}));
  EXPECT_TRUE(log.contains("Invalid hotkey string for action toggle_window: Ctrl + F5"));
  f.press(keys::letter('k'), {HotKeyModifier::control, HotKeyModifier::alt});
  EXPECT_EQ(f.targets->clears, 1);
}

TEST(HotkeyManagerService, AnEmptyMapDropsEveryBinding) {
  Fixture f;
  runUntilDone(f.service.registerDefaultHotkeys());
  runUntilDone(f.service.loadShortcutsFromMap({}));
  EXPECT_TRUE(f.service.registered().empty());
  EXPECT_TRUE(f.facility->registered.empty());
}

TEST(HotkeyManagerService, EveryLoadRegistersAfreshWithOneBindingPerAction) {
  Fixture f;
  const std::map<std::string, std::string> map{{"search_clipboard", "Alt + Space"}};
  runUntilDone(f.service.loadShortcutsFromMap(map));
  const std::string first = f.service.registered().front().second.identifier;
  runUntilDone(f.service.loadShortcutsFromMap(map));
  ASSERT_EQ(f.service.registered().size(), 1u);
  EXPECT_NE(f.service.registered().front().second.identifier, first);
  EXPECT_EQ(f.facility->registered.size(), 1u);

  // The search action counts as a use of the toggle shortcut too.
  f.press(keys::kSpace, {HotKeyModifier::alt});
  EXPECT_EQ(f.targets->toggles, 1);
  EXPECT_EQ(f.targets->shortcutUses, 1);
}

TEST(HotkeyManagerService, ARefusedCombinationLeavesTheActionUnboundAndIsLogged) {
  Fixture f;
  foundation::CapturingLogSink log;
  runUntilDone(f.service.registerDefaultHotkeys());
  f.facility->refuseNext = true;
  EXPECT_THROW(runUntilDone(f.service.registerHotkey(ShortcutAction::toggleWindow,
                                                     *HotkeyUtils::parseHotkeyString("Ctrl + B"))),
               platform::HotKeyRefused);
  EXPECT_EQ(f.boundActions(), (std::vector<std::string>{"toggle_incognito=Shift + Cmd + I"}));
  EXPECT_EQ(log.matching("Error registering hotkey for toggle_window").size(), 1u);

  // In a settings load the refusal stops the rest, and nothing escapes.
  f.facility->refuseNext = true;
  EXPECT_NO_THROW(
      runUntilDone(f.service.loadShortcutsFromMap({{"clear_clipboard", "Ctrl + Alt + K"}})));
  EXPECT_TRUE(log.contains("Error loading shortcuts from map"));
  EXPECT_FALSE(log.contains("Loaded 1 shortcuts from settings"));
  EXPECT_EQ(f.boundActions(), (std::vector<std::string>{"toggle_incognito=Shift + Cmd + I"}))
      << "the unregistration step is skipped";
}

TEST(HotkeyManagerService, AFailedDefaultRegistrationIsSwallowedAndStopsTheSecond) {
  Fixture f;
  foundation::CapturingLogSink log;
  f.facility->refuseNext = true;
  EXPECT_NO_THROW(runUntilDone(f.service.registerDefaultHotkeys()));
  EXPECT_TRUE(f.service.registered().empty());
  EXPECT_TRUE(log.contains("Error registering default hotkeys"));
}

TEST(HotkeyManagerService, PressFailuresAreLoggedNotThrown) {
  Fixture f;
  foundation::CapturingLogSink log;
  runUntilDone(f.service.registerDefaultHotkeys());
  f.targets->failToggle = true;
  f.press(keys::letter('l'), kSuperShift);
  EXPECT_TRUE(log.contains("Error toggling window"));
  EXPECT_EQ(f.targets->shortcutUses, 0);
}

TEST(HotkeyManagerService, UnregisterFailuresKeepTheEntry) {
  Fixture f;
  runUntilDone(f.service.registerDefaultHotkeys());
  f.facility->failUnregister = true;
  EXPECT_THROW(runUntilDone(f.service.unregisterHotkey(ShortcutAction::toggleWindow)),
               std::exception);
  EXPECT_EQ(f.service.registered().size(), 2u);
  runUntilDone(f.service.unregisterHotkey(ShortcutAction::clearClipboard));  // not bound: nothing
  runUntilDone(f.service.unregisterAll());
  EXPECT_TRUE(f.service.registered().empty());
}

TEST(HotkeyManagerService, PausedChordsDoNotFireAndResumeGrabsTheBindingsOfThen) {
  Fixture f;
  runUntilDone(f.service.registerDefaultHotkeys());
  runUntilDone(f.service.pause());
  EXPECT_TRUE(f.service.isPaused());
  EXPECT_EQ(f.press(keys::letter('l'), kSuperShift), 0);

  // A binding changed while paused is kept and grabbed only at resume.
  platform::HotKey chord{"new", keys::letter('k'), {HotKeyModifier::control}, {}};
  runUntilDone(f.service.registerHotkey(ShortcutAction::toggleWindow, chord));
  EXPECT_EQ(f.press(keys::letter('k'), {HotKeyModifier::control}), 0);
  runUntilDone(f.service.resume());
  EXPECT_FALSE(f.service.isPaused());
  EXPECT_EQ(f.press(keys::letter('k'), {HotKeyModifier::control}), 1);
  EXPECT_EQ(f.press(keys::letter('l'), kSuperShift), 0);
  EXPECT_EQ(f.press(keys::letter('i'), kSuperShift), 1);
  EXPECT_EQ(f.boundActions(), (std::vector<std::string>{"toggle_incognito=Shift + Cmd + I",
                                                        "toggle_window=Ctrl + K"}));
}
