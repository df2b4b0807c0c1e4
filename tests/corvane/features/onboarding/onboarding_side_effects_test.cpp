/*
 * Widget tests for the onboarding side effects, which show the shortcut tip as a toast over the
 * content they wrap. The fixture puts a real OnboardingCubit in the locator next to the settings
 * fixture's cubit, and builds a styled window with a vertical layout. attach() wraps a label with
 * the first listener and shows the window. The tests check the toast's kind, text, font and colour
 * and its pause under the pointer, the shortcut text taken from stored settings or the default,
 * and that a tip raised before attachment is shown once.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"
#include "corvane/features/onboarding/presentation/onboarding_side_effects.h"
#include "tests/corvane/features/settings/presentation/settings_view_fixture.h"
#include "tests/support/screenshot.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The real onboarding and settings holders in the locator, as the side effects find them,
// and a shown window whose content the listener wraps.
class OnboardingSideEffectsTest : public test_fakes::SettingsViewFixture {
 protected:
  void SetUp() override {
    SettingsViewFixture::SetUp();
    onboarding = std::make_shared<OnboardingCubit>(clock);
    // The side effects look the cubit up in the locator, so it has to be registered there.
    foundation::getIt().registerSingleton<OnboardingCubit>(onboarding);
    window.resize(800, 500);
    setThemeRole(&window, "page");
    window.setAttribute(Qt::WA_StyledBackground);
    new QVBoxLayout(&window);
  }
  void TearDown() override {
    // The listener is deleted before the cubit is closed.
    delete listener;
    onboarding->close();
    SettingsViewFixture::TearDown();
  }

  void attach() {
    // front() takes the first listener factory, which wraps the label and returns the widget that
    // goes into the layout.
    listener = OnboardingSideEffects::listeners(clock).front()(new QLabel("home"));
    window.layout()->addWidget(listener);
    window.show();
    settle();
  }
  void useShortcuts(std::map<std::string, std::string> shortcuts) {
    changeStored({.shortcuts = std::move(shortcuts)});
  }
  std::vector<ToastView*> toasts() { return ToastOverlay::shown(&window); }

  std::shared_ptr<OnboardingCubit> onboarding;
  QWidget window;
  QWidget* listener = nullptr;
};

TEST_F(OnboardingSideEffectsTest,
       TheTipIsADefaultToastInPrimaryMediumTextThatPausesUnderThePointer) {
  useShortcuts({{"toggle_window", "Alt + Shift + K"}});
  attach();
  EXPECT_TRUE(toasts().empty());
  onboarding->boot();
  settle();

  ASSERT_EQ(toasts().size(), 1u);
  ToastView* toast = toasts().front();
  EXPECT_EQ(toast->kind(), ToastKind::info);
  EXPECT_EQ(toast->findChild<QLabel*>("toastTitle")->text(), "Quick access");
  EXPECT_EQ(toast->description(), "Toggle Tarvolt anytime with `Alt + Shift + K`");
  auto* description = toast->findChild<QLabel*>("toastDescription");
  description->ensurePolished();
  EXPECT_EQ(description->font().pixelSize(), AppTextStyle::bodyMedium().font().pixelSize());
  EXPECT_EQ(description->palette().color(QPalette::WindowText), currentTheme().colors.primary);
  EXPECT_TRUE(onboarding->state().hasSeenToggleWindowShortcutTip);
  EXPECT_FALSE(onboarding->state().showToggleWindowShortcutTip);
  test_support::saveScreenshot(&window, window.size(), "onboarding-tip");

  // 4 s shown, then the pointer rests on it well past the 10 s: it stays.
  advance(4s);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(toast, &enter);
  EXPECT_TRUE(toast->isPaused());
  advance(30s);
  ASSERT_EQ(toasts().size(), 1u);
  // The 6 s left count from when the pointer leaves.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(toast, &leave);
  EXPECT_FALSE(toast->isPaused());
  // 6 s remain after leaving: 5.9 s still shows the toast and 6.1 s has removed it.
  advance(5900ms);
  EXPECT_EQ(toasts().size(), 1u);
  advance(200ms);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(OnboardingSideEffectsTest, TheShortcutIsTheRecordsEntryOrTheDefault) {
  const struct {
    std::map<std::string, std::string> shortcuts;
    QString shown;
  } cases[] = {
      {{}, "Cmd + Shift + L"},
      {{{"toggle_incognito", "Ctrl + Shift + I"}}, "Cmd + Shift + L"},
      {{{"toggle_window", "Ctrl + Alt + Space"}}, "Ctrl + Alt + Space"},
  };
  for (const auto& c : cases) {
    useShortcuts(c.shortcuts);
    EXPECT_EQ(OnboardingSideEffects::toggleWindowShortcut(), c.shown);
  }
  // Before any record is loaded, the default.
  foundation::getIt().resetForTesting();
  EXPECT_EQ(OnboardingSideEffects::toggleWindowShortcut(), "Cmd + Shift + L");
  foundation::getIt().registerSingleton<SettingsCubit>(settingsCubit);
}

TEST_F(OnboardingSideEffectsTest, ATipRaisedBeforeTheListenerAttachesIsShownOnce) {
  // Booting before the listener exists raises the tip while nobody is listening.
  onboarding->boot();  // the first launch raises the tip at once
  settle();
  ASSERT_TRUE(onboarding->state().showToggleWindowShortcutTip);
  attach();
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_EQ(toasts().front()->description(), "Toggle Tarvolt anytime with `Cmd + Shift + L`");
  EXPECT_FALSE(onboarding->state().showToggleWindowShortcutTip);
  // The listener cleared the flag after showing the toast, so time passing brings no second toast.
  advance(1s);
  EXPECT_EQ(toasts().size(), 1u) << "not shown a second time";
}

}  // namespace
}  // namespace corvane
