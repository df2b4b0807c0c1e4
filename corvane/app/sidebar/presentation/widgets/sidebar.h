#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "corvane/core/widgets/clock_animation.h"
#include "foundation/stream/subscription.h"

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class AppLogo;
class AuthCubit;
class ClipboardCubit;
class SettingsCubit;
class SidebarCubit;
class SidebarItem;
class StackRouter;
class StorageIndicator;
class TabsRouter;

struct SidebarItemConfig {
  char16_t icon;
  QString label;
  bool requiresAuth;
};

// The home page's navigation rail: logo, fold button, the Clipboard / Account / Settings
// entries that switch the home tabs (Account asks a signed-out user to sign in) and the
// storage gauge. UI thread only.
class Sidebar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kExpandedWidth = 220;
  static constexpr int kFoldedWidth = 100;

  struct Deps {
    std::shared_ptr<SidebarCubit> sidebar;
    std::shared_ptr<ClipboardCubit> clipboard;
    std::shared_ptr<SettingsCubit> settings;
    std::shared_ptr<AuthCubit> auth;
    QPointer<TabsRouter> tabs;
    std::function<void()> pushLogin;
    std::function<void()> openHistorySettings;
    std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
    // Navigation goes through the router that shows the home page, and
    // animations run on its clock.
    static Deps fromLocator(TabsRouter* tabs, StackRouter& router);
  };

  explicit Sidebar(Deps deps, QWidget* parent = nullptr);
  ~Sidebar() override;

  static const std::vector<SidebarItemConfig>& entries();
  const std::vector<SidebarItem*>& items() const { return items_; }
  StorageIndicator* storage() const { return storage_; }
  QToolButton* foldButton() const { return fold_; }
  // Taps an entry as a click would.
  void tapEntry(int index);

 private:
  void refresh();
  int activeIndex() const;

  Deps deps_;
  AppLogo* logo_;
  QToolButton* fold_;
  QVBoxLayout* column_;
  QHBoxLayout* topRow_;
  QHBoxLayout* foldedRow_;
  std::vector<SidebarItem*> items_;
  StorageIndicator* storage_;
  ClockAnimation widthAnimation_;
  bool expanded_ = true;
  foundation::Subscription sidebarSub_, clipboardSub_, settingsSub_, authSub_;
};

}  // namespace corvane
