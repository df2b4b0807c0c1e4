/*
 * Drives the settings view through its controls and checks that each change reaches both the fake
 * repository's stored record and the holder's value. It also covers how stored values select their
 * choices, the error body with Retry, collapsed sections and animated scrolling to a named
 * section. A second fixture registers the default hot keys before each test. Its tests show that
 * recording pauses the hot-key service, that only a complete chord is stored, that reset binds the
 * default chords, and that a refused registration leaves the stored map and the previous grab in
 * place. Every interaction is followed by settle, so the write, its echo and the view's update
 * finish before the assertions.
 */
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "corvane/core/services/hotkey_manager/hotkey_utils.h"
#include "corvane/core/widgets/settings_items.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"
#include "corvane/features/settings/presentation/widgets/keyboard_shortcuts_section.h"
#include "tests/corvane/features/settings/presentation/settings_view_fixture.h"

using namespace corvane;
using platform::HotKeyModifier;

namespace {

// The default chords' modifiers: Super ("Cmd") and Shift.
const std::set<HotKeyModifier> kSuperShift{HotKeyModifier::meta, HotKeyModifier::shift};

class SettingsViewTest : public test_fakes::SettingsViewFixture {
 protected:
  // Shows the view at 560x640 and settles, so the first layout and the holder's value are in
  // place. The caller owns the returned view.
  std::unique_ptr<SettingsView> open(std::string section = "usage") {
    auto view = std::make_unique<SettingsView>(std::move(section), nullptr, settingsCubit, clock);
    view->resize(560, 640);
    view->show();
    settle();
    return view;
  }
  // Finds the entry by its text, selects it and emits activated by hand, because setCurrentIndex
  // alone emits only the index-changed signals. A view that listens for user picks therefore sees
  // one. The ASSERTs stop only this helper, not the calling test.
  void choose(QComboBox* combo, const QString& label) {
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(label);
    ASSERT_GE(i, 0) << label.toStdString();
    combo->setCurrentIndex(i);
    Q_EMIT combo->activated(i);
    settle();
  }
  // The checkbox is found by its accessible name, which is the row title passed in.
  void flip(QWidget* root, const char* title) {
    auto* box = named<QCheckBox>(root, QString::fromLatin1(title));
    ASSERT_NE(box, nullptr) << title;
    box->click();
    settle();
  }
};

TEST_F(SettingsViewTest, EveryControlReachesTheHolderAndTheStoredRecord) {
  auto view = open();
  const UserSettings before = stored();
  // Each case pairs a switch title with a test of whether its field differs from the record taken
  // before any flip. Each switch is flipped once, so every field must differ in both the stored
  // record and the holder.
  struct Case {
    const char* title;
    std::function<bool(const UserSettings&)> changed;
  } switches[] = {
      {"Show source app",
       [&](const UserSettings& s) { return s.showSourceApp != before.showSourceApp; }},
      {"Incognito mode",
       [&](const UserSettings& s) { return s.incognitoMode != before.incognitoMode; }},
      {"Preview links",
       [&](const UserSettings& s) { return s.previewLinks != before.previewLinks; }},
      {"Preview images",
       [&](const UserSettings& s) { return s.previewImages != before.previewImages; }},
      {"Auto sync", [&](const UserSettings& s) { return s.autoSync != before.autoSync; }},
  };
  for (const Case& c : switches) {
    SCOPED_TRACE(c.title);
    flip(view.get(), c.title);
    EXPECT_TRUE(c.changed(stored()));
    EXPECT_TRUE(c.changed(current()));
  }

  // Auto sync is on now: its interval row is shown with the stored interval.
  auto* interval = named<QComboBox>(view.get(), "Auto sync interval");
  ASSERT_NE(interval, nullptr);
  // The interval row shows the record's interval, which none of the flips above changed.
  EXPECT_EQ(interval->currentText(), "60 minutes");
  choose(interval, "1 minute");
  EXPECT_EQ(stored().syncIntervalMinutes, 1);

  auto* theme = view->findChild<SettingsThemeSelector*>();
  ASSERT_NE(theme, nullptr);
  // The selector is looked up again after the change, so the check reads the selector the view
  // shows now.
  theme->choose("light");
  settle();
  EXPECT_EQ(stored().theme, "light");
  EXPECT_EQ(view->findChild<SettingsThemeSelector*>()->selected(), "light");

  choose(named<QComboBox>(view.get(), "Retention days"), "Unlimited");
  // Unlimited is stored as 36500 days.
  EXPECT_EQ(stored().retentionDays, 36500);
  choose(named<QComboBox>(view.get(), "Maximum history size"), "2000 items");
  EXPECT_EQ(stored().maxHistoryItems, 2000);

  // Auto sync off removes the interval row at once.
  flip(view.get(), "Auto sync");
  EXPECT_EQ(named<QComboBox>(view.get(), "Auto sync interval"), nullptr);
}

TEST_F(SettingsViewTest, StoredValuesSelectTheirChoices) {
  // The theme is stored as "Dark", with a capital letter, and the history size is 100, which no
  // entry offers. The selector still shows dark, so the theme match ignores case, and the size box
  // falls back to index 0.
  changeStored({.theme = std::string("Dark"),
                .excludedApps = std::vector<SourceApp>{},
                .maxHistoryItems = 100,
                .retentionDays = 14});
  auto view = open();
  EXPECT_EQ(named<QComboBox>(view.get(), "Maximum history size")->currentIndex(), 0)
      << "a count none of the sizes has shows the smallest";
  EXPECT_EQ(named<QComboBox>(view.get(), "Retention days")->currentText(), "1 day");
  EXPECT_EQ(view->findChild<SettingsThemeSelector*>()->selected(), "dark");
  // The first navigation item is the ignored-apps entry. Its badge reads None for an empty list
  // and "1 app" for one app.
  auto* ignored = view->findChildren<SettingsNavigationItem*>().front();
  ASSERT_NE(ignored->badge(), nullptr);
  EXPECT_EQ(ignored->badge()->text(), "None");

  changeStored({.excludedApps = std::vector<SourceApp>{SourceApp{"org.x.term", "Term", {}}}});
  EXPECT_EQ(view->findChildren<SettingsNavigationItem*>().front()->badge()->text(), "1 app");

  changeStored({.theme = std::string("sepia")});
  EXPECT_EQ(view->findChild<SettingsThemeSelector*>()->selected(), "")
      << "a text none of the three selects nothing";

  // A stored interval none of the choices has is shown, in order among them.
  changeStored({.autoSync = true, .syncIntervalMinutes = 7});
  auto* interval = named<QComboBox>(view.get(), "Auto sync interval");
  ASSERT_NE(interval, nullptr);
  EXPECT_EQ(interval->currentText(), "7 minutes");
  QStringList entries;
  for (int i = 0; i < interval->count(); ++i) entries << interval->itemText(i);
  // 7 sits between 5 and 10 in the list, so an off-list value is inserted in numeric order and not
  // appended at the end.
  EXPECT_EQ(entries, (QStringList{"1 minute", "5 minutes", "7 minutes", "10 minutes", "15 minutes",
                                  "30 minutes", "60 minutes"}));
  choose(interval, "15 minutes");
  EXPECT_EQ(stored().syncIntervalMinutes, 15);
}

TEST_F(SettingsViewTest, TheBodyFollowsTheStatusOfTheSettings) {
  // With updateError set, the save behind the flip fails, and the body shows the error text and a
  // Retry button in place of the sections.
  repository->updateError = "disk full";
  auto view = open();
  flip(view.get(), "Show source app");
  EXPECT_TRUE(showsText(view->body(), "Error loading settings"));
  QPushButton* retry = nullptr;
  for (auto* b : view->body()->findChildren<QPushButton*>())
    if (b->text() == "Retry") retry = b;
  ASSERT_NE(retry, nullptr);
  // The error is cleared before Retry so the refresh can succeed. refreshes counts the refresh
  // calls that reach the repository.
  repository->updateError.reset();
  retry->click();
  settle();
  EXPECT_EQ(repository->refreshes, 1);
  // The refreshed row arrives through the local stream, as the real repository writes it.
  repository->put(stored());
  settle();
  EXPECT_NE(view->findChild<SettingsThemeSelector*>(), nullptr) << "the sections are back";
}

// Only usage and privacy start expanded. A header click collapses usage, and a later settings
// change must leave usage collapsed and privacy open.
TEST_F(SettingsViewTest, CollapsedSectionsStayCollapsedAcrossChanges) {
  auto view = open();
  EXPECT_TRUE(view->sectionView("usage")->isExpanded());
  EXPECT_TRUE(view->sectionView("privacy")->isExpanded());
  for (const char* name : {"history", "appearance", "sync", "about"})
    EXPECT_FALSE(view->sectionView(name)->isExpanded()) << name;
  QTest::mouseClick(view->sectionView("usage")->headerRow(), Qt::LeftButton);
  EXPECT_FALSE(view->sectionView("usage")->isExpanded());
  flip(view.get(), "Incognito mode");
  EXPECT_FALSE(view->sectionView("usage")->isExpanded());
  EXPECT_TRUE(view->sectionView("privacy")->isExpanded());
}

TEST_F(SettingsViewTest, OpeningASectionByNameScrollsToItOnceAndAgainForAnother) {
  auto view = open("about");
  QScrollBar* bar = view->scrollArea()->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0) << "animated, not a jump";
  // Waiting the scroll duration plus 50 ms lets the animation finish. The expected position is the
  // section's y capped at the bar's maximum, because a section near the bottom cannot be scrolled
  // to the top.
  advance(SettingsView::kScrollDuration + std::chrono::milliseconds(50));
  ASSERT_GT(bar->maximum(), 0);
  const int aboutAt = std::min(bar->maximum(), view->sectionView("about")->y());
  EXPECT_EQ(bar->value(), aboutAt);

  bar->setValue(0);
  // Naming the section the view already went to does not scroll, so the manual reset to 0 stays in
  // place.
  view->setSection("about");
  advance(std::chrono::seconds(1));
  EXPECT_EQ(bar->value(), 0) << "the same section does not scroll again";

  view->setSection("history");
  advance(std::chrono::seconds(1));
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), view->sectionView("history")->y()));

  // An unknown section name leaves the position where the scroll to history put it.
  view->setSection("nowhere");
  advance(std::chrono::seconds(1));
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), view->sectionView("history")->y()));
}

TEST_F(SettingsViewTest, OpeningWhileLoadingDoesNotScrollOnceTheSettingsArrive) {
  // A holder whose boot has not run yet: its settings are still initial.
  foundation::setHydratedStorage(std::make_shared<foundation::InMemoryHydratedStorage>());
  auto pending = std::make_shared<SettingsCubit>(auth, repository, clock);
  ASSERT_FALSE(pending->state().settings.value());
  SettingsView view("about", nullptr, pending, clock);
  view.resize(560, 640);
  view.show();
  // Before any settle the view has no sections, because the holder has no value yet.
  EXPECT_EQ(view.sectionView("about"), nullptr);
  settle();
  advance(std::chrono::seconds(1));
  ASSERT_NE(view.sectionView("about"), nullptr);
  // The sections appear once the holder's boot delivers a value, but the view does not scroll to
  // the section it was opened with.
  EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), 0);
  pending->close();
}

class ShortcutEditorTest : public SettingsViewTest {
 protected:
  void SetUp() override {
    SettingsViewTest::SetUp();
    // Registers the default chords on the fake facility before each test, so the rows and the
    // presses start from the defaults.
    foundation::runUntilDone(hotkeys->registerDefaultHotkeys());
  }
  // Assumes the view contains a keyboard shortcuts section; the row is looked up inside it.
  SettingsShortcutItem* row(SettingsView& view, ShortcutAction action) {
    return view.findChild<KeyboardShortcutsSection*>()->row(action);
  }
  // Returns the stored chord text under the action's key, or an empty string when the map has no
  // entry for it.
  std::string storedShortcut(ShortcutAction action) {
    auto it = stored().shortcuts.find(std::string(action.key()));
    return it == stored().shortcuts.end() ? "" : it->second;
  }
};

TEST_F(ShortcutEditorTest, ANewRecordShowsTheDefaultWindowChordAndNothingForIncognito) {
  auto view = open();
  // The field must match the stored chord after a parse and format round trip, so the check does
  // not depend on how the stored text is spelled.
  EXPECT_EQ(row(*view, ShortcutAction::toggleWindow)->fieldText(),
            QString::fromStdString(HotkeyUtils::hotkeyToString(
                HotkeyUtils::parseHotkeyString(storedShortcut(ShortcutAction::toggleWindow)))));
  // A new record has no chord for the incognito action, and its field reads Not set.
  EXPECT_EQ(row(*view, ShortcutAction::toggleIncognito)->fieldText(), "Not set");
}

TEST_F(ShortcutEditorTest, RecordingPausesTheHotkeysAndStoresOnlyACompleteNamedChord) {
  auto view = open();
  SettingsShortcutItem* item = row(*view, ShortcutAction::toggleWindow);
  item->editButton()->click();
  settle();
  EXPECT_TRUE(item->isRecording());
  EXPECT_TRUE(hotkeys->isPaused());
  EXPECT_EQ(facility->press(platform::keys::letter('l'), kSuperShift), 0)
      << "the old chord does not fire while recording";
  EXPECT_EQ(item->fieldText(), "Press key combination...");

  // None of these completes a chord: the modifiers alone, L with no modifier, F5, which is outside
  // the key map, and Control+Left. The field keeps the prompt, and recording goes on past a second
  // of fake time.
  QTest::keyPress(item, Qt::Key_Meta, Qt::MetaModifier);
  QTest::keyPress(item, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::keyClick(item, Qt::Key_L);                        // no modifier
  QTest::keyClick(item, Qt::Key_F5, Qt::ControlModifier);  // outside the key map
  QTest::keyClick(item, Qt::Key_Left, Qt::ControlModifier);
  settle();
  EXPECT_EQ(item->fieldText(), "Press key combination...");
  advance(std::chrono::seconds(1));
  EXPECT_TRUE(item->isRecording()) << "nothing completed, nothing stops";

  // Control+Shift+K completes a chord. The field shows it at once, and after kStopDelay recording
  // ends, the hot keys resume and the chord is stored in that text form.
  QTest::keyClick(item, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(item->fieldText(), "Ctrl + Shift + K");
  advance(SettingsShortcutItem::kStopDelay);
  EXPECT_FALSE(hotkeys->isPaused());
  EXPECT_EQ(storedShortcut(ShortcutAction::toggleWindow), "Ctrl + Shift + K");
  EXPECT_EQ(facility->press(platform::keys::letter('k'),
                            {HotKeyModifier::control, HotKeyModifier::shift}),
            1);
  EXPECT_EQ(facility->press(platform::keys::letter('l'), kSuperShift), 0);
  EXPECT_EQ(facility->press(platform::keys::letter('i'), kSuperShift), 1)
      << "the other binding is grabbed again";
}

TEST_F(ShortcutEditorTest, CancelWithoutAChordKeepsTheBinding) {
  auto view = open();
  const std::string before = storedShortcut(ShortcutAction::toggleWindow);
  SettingsShortcutItem* item = row(*view, ShortcutAction::toggleWindow);
  // Editing and then cancelling with no key pressed ends both the recording and the pause, and the
  // stored chord stays as it was.
  item->editButton()->click();
  item->cancelButton()->click();
  settle();
  EXPECT_FALSE(item->isRecording());
  EXPECT_FALSE(hotkeys->isPaused());
  EXPECT_EQ(storedShortcut(ShortcutAction::toggleWindow), before);
}

// Reset to Default binds chords no common program of the desktop uses: never the terminal's
// paste (Control+Shift+V) nor the browser's inspector (Control+Shift+I).
TEST_F(ShortcutEditorTest, ResetToDefaultBindsAndStoresSuperShiftChords) {
  auto view = open();
  // Something else first, so that each reset has a binding to replace.
  foundation::runUntilDone(hotkeys->loadShortcutsFromMap(
      {{"toggle_window", "Ctrl + Shift + V"}, {"toggle_incognito", "Ctrl + Shift + I"}}));
  // Each row holds the action, its expected stored and shown text, the letter of its default
  // chord, and the letter of the Control+Shift chord it replaces.
  const struct {
    ShortcutAction action;
    const char* text;
    char key;
    char before;
  } rows[] = {{ShortcutAction::toggleWindow, "Shift + Cmd + L", 'l', 'v'},
              {ShortcutAction::toggleIncognito, "Shift + Cmd + I", 'i', 'i'}};
  const std::set<HotKeyModifier> ctrlShift{HotKeyModifier::control, HotKeyModifier::shift};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.action.key()));
    row(*view, r.action)->resetButton()->click();
    settle();
    EXPECT_EQ(storedShortcut(r.action), r.text);
    EXPECT_EQ(row(*view, r.action)->fieldText(), r.text);
    // After the reset the default Super+Shift chord fires once, and the replaced Control+Shift
    // chord no longer fires.
    EXPECT_EQ(facility->press(platform::keys::letter(r.key), kSuperShift), 1);
    EXPECT_EQ(facility->press(platform::keys::letter(r.before), ctrlShift), 0);
  }
}

TEST_F(ShortcutEditorTest, AFailedRegistrationSavesTheUnchangedMapAgain) {
  auto view = open();
  const auto before = stored().shortcuts;
  const std::size_t saves = repository->updates.size();
  // refuseNext makes the facility refuse the next registration, so the reset fails. The stored map
  // stays unchanged, yet exactly one more save is counted, because the unchanged map is written
  // again.
  facility->refuseNext = true;
  row(*view, ShortcutAction::toggleIncognito)->resetButton()->click();
  settle();
  EXPECT_EQ(stored().shortcuts, before);
  EXPECT_EQ(repository->updates.size(), saves + 1);
}

TEST_F(ShortcutEditorTest, ARefusedChordLeavesThePreviousChordRegistered) {
  auto view = open();
  // As the root view does with the record's map.
  foundation::runUntilDone(hotkeys->loadShortcutsFromMap(stored().shortcuts));
  const std::set<HotKeyModifier> metaShift{HotKeyModifier::meta, HotKeyModifier::shift};
  // Precondition: the default window chord is grabbed before the refused reset, so the check
  // afterwards shows that the grab survives.
  ASSERT_EQ(facility->press(platform::keys::letter('l'), metaShift), 1);
  const auto before = stored().shortcuts;
  facility->refuseNext = true;
  row(*view, ShortcutAction::toggleWindow)->resetButton()->click();
  settle();
  EXPECT_EQ(stored().shortcuts, before);
  EXPECT_EQ(facility->press(platform::keys::letter('l'), metaShift), 1)
      << "the previous chord works again";
}

}  // namespace
