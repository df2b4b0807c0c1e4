/*
 * Test base that builds a settings holder and a sign-in holder over in-memory fakes, registers
 * them together with the hot-key service and the URL opener in the global service locator, and
 * applies the dark theme. SetUp installs the hydrated storage and resets the locator before it
 * registers anything. TearDown settles, closes both holders and settles again, and only then
 * empties the locator and drops the storage, so pending work still finds its services. The helpers
 * read the stored anonymous record and the holder's value, write changes through the fake
 * repository, and find widgets by accessible name or by visible label text.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "corvane/core/services/hotkey_manager/hotkey_manager_service_impl.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/app_theme.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "engine/frame/frame.h"
#include "foundation/async/event_loop.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/di/service_locator.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_hot_key_facility.h"
#include "tests/fakes/fake_hotkey_press_targets.h"
#include "tests/fakes/fake_settings_repository.h"
#include "tests/fakes/fake_url_opener.h"
#include "tests/support/frames.h"

namespace test_fakes {

// The settings and sign-in holders over fakes, in the locator as the views
// find them, with the hot-key service over a fake facility.
class SettingsViewFixture : public ::testing::Test {
 protected:
  // The order matters here. Storage is installed and the locator reset before the holders exist,
  // so the views built later resolve this test's instances and not ones left by an earlier test.
  void SetUp() override {
    foundation::setHydratedStorage(storage);
    auto& locator = foundation::getIt();
    locator.resetForTesting();
    settingsCubit = std::make_shared<corvane::SettingsCubit>(auth, repository, clock);
    authCubit = std::make_shared<corvane::AuthCubit>(auth);
    locator.registerSingleton<corvane::SettingsCubit>(settingsCubit);
    locator.registerSingleton<corvane::AuthCubit>(authCubit);
    locator.registerSingleton<corvane::HotkeyManagerService>(hotkeys);
    locator.registerSingleton<platform::UrlOpener>(opener);
    // The theme is applied before the first settle, so the first layout already uses the dark
    // theme.
    corvane::applyTheme(corvane::AppTheme::dark());
    // Settling lets the holder's first boot run, so each test starts with a loaded value that
    // current() can read.
    settle();
  }
  // The holders are closed before the locator is reset, so no queued work runs against an emptied
  // locator. The second settle drains whatever close queued.
  void TearDown() override {
    settle();
    settingsCubit->close();
    authCubit->close();
    settle();
    foundation::getIt().resetForTesting();
    foundation::setHydratedStorage(nullptr);
  }
  // Runs queued events and the frames they end.
  static void settle() { test_support::settleFrames(); }
  // Moves fake time forward and then settles, so both the timers that fire and the events they
  // queue have completed on return.
  void advance(foundation::Duration d) {
    clock->advance(d);
    settle();
  }
  // at throws when the fake repository holds no anonymous row.
  const corvane::UserSettings& stored() const { return repository->rows.at("anonymous"); }
  // Dereferences the holder's value, so it is only valid once a boot has produced one.
  corvane::UserSettings current() const { return *settingsCubit->state().settings.value(); }
  // Applies the changes on top of the holder's current value and writes the whole record through
  // the fake repository. The settle lets the write reach the holder through the repository's
  // stream before the test goes on.
  void changeStored(const corvane::UserSettingsChanges& changes) {
    repository->put(current().copyWith(changes));
    settle();
  }

  // Returns the first descendant of type W with that accessible name, or nullptr when none has it.
  // The tests find switches and drop-downs by the title shown on their row.
  template <typename W>
  static W* named(QWidget* root, const QString& accessibleName) {
    for (W* w : root->findChildren<W*>())
      if (w->accessibleName() == accessibleName) return w;
    return nullptr;
  }
  // Visibility is checked relative to root, so a label inside a hidden part of the tree does not
  // count.
  static bool showsText(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>())
      if (l->text() == text && l->isVisibleTo(root)) return true;
    return false;
  }

  std::shared_ptr<foundation::InMemoryHydratedStorage> storage =
      std::make_shared<foundation::InMemoryHydratedStorage>();
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>();
  std::shared_ptr<FakeSettingsRepository> repository =
      std::make_shared<FakeSettingsRepository>(clock);
  std::shared_ptr<platform::FakeHotKeyFacility> facility =
      std::make_shared<platform::FakeHotKeyFacility>();
  std::shared_ptr<FakeHotkeyPressTargets> targets = std::make_shared<FakeHotkeyPressTargets>();
  // The hot-key service is built over the fake facility and press targets, so tests can press
  // chords on the facility and see which registrations fire.
  std::shared_ptr<corvane::HotkeyManagerServiceImpl> hotkeys =
      std::make_shared<corvane::HotkeyManagerServiceImpl>(facility, targets);
  std::shared_ptr<platform::FakeUrlOpener> opener = std::make_shared<platform::FakeUrlOpener>();
  // Left empty here and created in SetUp, after the storage is installed.
  std::shared_ptr<corvane::SettingsCubit> settingsCubit;
  std::shared_ptr<corvane::AuthCubit> authCubit;
};

}  // namespace test_fakes
