#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>

#include "corvane/app/sidebar/presentation/sidebar_cubit.h"
#include "corvane/app/sidebar/presentation/widgets/sidebar.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/settings_items.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_edit_page.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/corvane/features/clipboard/presentation/history_screen_fixture.h"
#include "tests/fakes/fake_system_appearance.h"
#include "tests/support/screenshot.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

constexpr QSize kWindow(800, 500);

// The history state holders, the sidebar's and the settings holder, with the theme put on
// the application by a ThemeController that follows the settings' theme text, as the app
// view does.
struct ThemeSwitchFixture : ::history_test::ScreenFixture {
  std::shared_ptr<SidebarCubit> sidebar = std::make_shared<SidebarCubit>();
  std::shared_ptr<AuthCubit> authCubit = std::make_shared<AuthCubit>(auth);
  ThemeController theme{std::make_shared<platform::FakeSystemAppearance>(), clock};
  foundation::Subscription themeText;

  ThemeSwitchFixture() {
    changeSettings([](UserSettings& s) { s.theme = "dark"; });
    theme.setThemeText("dark");
    themeText = settingsCubit->stream().listen([this](const SettingsState& s) {
      const auto& value = s.settings.value();
      theme.setThemeText(value ? std::optional<std::string>(value->theme) : std::nullopt);
    });
    settle();
  }
  ~ThemeSwitchFixture() {
    themeText.cancel();
    authCubit->close();
    sidebar->close();
    applyTheme(AppTheme::dark());
  }

  void switchTo(const std::string& text) {
    changeSettings([&](UserSettings& s) { s.theme = text; });
    // The cross-fade ends.
    clock->advance(ThemeController::kTransition + 100ms);
    settle();
  }

  // A window-coloured page laid out by the layout.
  static std::unique_ptr<QWidget> page(QBoxLayout* layout) {
    auto page = std::make_unique<QWidget>();
    setThemeRole(page.get(), "page");
    page->setAttribute(Qt::WA_StyledBackground);
    page->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
  }

  // The home page's content: the rail, the divider and the history screen.
  std::unique_ptr<QWidget> home() {
    auto* row = new QHBoxLayout();
    auto home = page(row);
    Sidebar::Deps d;
    d.sidebar = sidebar;
    d.clipboard = clipboard;
    d.settings = settingsCubit;
    d.auth = authCubit;
    d.clock = clock;
    row->addWidget(new Sidebar(d));
    auto* divider = new QFrame();
    setThemeRole(divider, "divider");
    divider->setFixedWidth(1);
    row->addWidget(divider);
    row->addWidget(new ClipboardView(deps()), 1);
    settle();
    return home;
  }
  std::unique_ptr<QWidget> settingsScreen() {
    auto* column = new QVBoxLayout();
    auto screen = page(column);
    column->addWidget(new SettingsView("appearance", nullptr, settingsCubit, clock));
    settle();
    // The theme selector in view.
    for (auto* section : screen->findChildren<SettingsSectionGroupAccordion*>())
      section->setExpanded(true);
    clock->advance(1s);
    settle();
    return screen;
  }
  std::unique_ptr<QWidget> editScreen() {
    auto page = std::make_unique<ClipboardEditPage>(
        history_test::item("note", ClipboardItemType::text, "Meeting notes\n- ship the beta", 3),
        deps());
    settle();
    return page;
  }

  QImage render(QWidget* w) {
    QImage image = test_support::renderWidget(w, kWindow);
    // Slides and fades started by the build end before the picture.
    clock->advance(400ms);
    settle();
    // Drawn with no window active: the search field of the window shown last would have the
    // keys, and its caret, which blinks on a timer of its own.
    QApplication::setActiveWindow(nullptr);
    return test_support::renderWidget(w, kWindow);
  }
};

int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

// Every screen built in one theme and switched to the other while it lives looks exactly as
// the same screen built afresh in that theme: nothing keeps a colour of the theme it was
// built in.
TEST(ThemeSwitch, EveryScreenFollowsARunTimeChangeBothWays) {
  ThemeSwitchFixture f;
  auto items = std::vector<ClipboardItem>{
      history_test::item("note", ClipboardItemType::text, "Meeting notes: ship the beta", 2),
      history_test::item("link", ClipboardItemType::url, "https://example.org/docs", 4),
      history_test::item("path", ClipboardItemType::file, "/home/me/report.pdf", 45)};
  items[0].isPinned = true;
  for (auto& i : items) {
    i.createdAt = f.clock->now().subtract(std::chrono::minutes(10));
    i.updatedAt = i.createdAt;
    i.contentHash = "h-" + i.id;
  }
  f.show(items);

  // Built in the dark theme, like the views of a running program.
  auto home = f.home();
  auto settings = f.settingsScreen();
  auto edit = f.editScreen();
  const auto* view = home->findChild<ClipboardView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(currentTheme().brightness, Brightness::dark);

  const auto compare = [&](QWidget* switched, std::unique_ptr<QWidget> fresh, const QString& name) {
    const QImage got = f.render(switched);
    const QImage want = f.render(fresh.get());
    const QString path = test_support::screenshotFolder() + "/theme-switch-" + name;
    got.save(path + ".png");
    EXPECT_EQ(differingPixels(got, want), 0) << name.toStdString();
    // The fresh render beside it only when they differ.
    QFile::remove(path + "-fresh.png");
    if (got != want) want.save(path + "-fresh.png");
  };

  for (const char* to : {"light", "dark"}) {
    SCOPED_TRACE(to);
    f.switchTo(to);
    ASSERT_EQ(currentTheme().brightness,
              std::string(to) == "light" ? Brightness::light : Brightness::dark);
    const QString suffix = QString("-to-") + to;

    f.detail->clearSelection();
    f.settle();
    compare(home.get(), f.home(), "history" + suffix);

    const auto& entry = view->model()->entryAt(view->model()->rowOf("note"));
    f.detail->setClipboardItem(*entry.item);
    f.settle();
    compare(home.get(), f.home(), "details" + suffix);
    f.detail->clearSelection();
    f.settle();

    f.search->search("no such thing");
    f.settle();
    compare(home.get(), f.home(), "empty-search" + suffix);
    f.search->clear();
    f.settle();

    compare(settings.get(), f.settingsScreen(), "settings" + suffix);
    compare(edit.get(), f.editScreen(), "edit" + suffix);
  }
}

}  // namespace
}  // namespace corvane
