#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "foundation/async/clock.h"
#include "tarvolt/accessibility_channel.h"
#include "tarvolt/deep_link_plugin.h"
#include "tarvolt/frontmost_app_channel.h"
#include "tarvolt/outside_click_monitor.h"
#include "tarvolt/paste_to_app_channel.h"

class QVBoxLayout;

namespace tarvolt {

// The host's one window. It holds the library's root view, registers the
// host's plug-ins, answers the four own channels and hides itself on a click
// outside it. It stays hidden until the library shows it. UI thread only.
class MainFlutterWindow : public QWidget {
  Q_OBJECT
 public:
  MainFlutterWindow(engine::Engine& engine, std::shared_ptr<OsServices> os,
                    std::optional<std::string> initialLink = std::nullopt,
                    std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~MainFlutterWindow() override;

  // Places the library's root view inside the window.
  void setRootView(QWidget* view);

  DeepLinkPlugin& deepLinks() { return *deepLinks_; }
  bool hasGlobalClickMonitor() const {
    return globalClickMonitor_ && globalClickMonitor_->isInstalled();
  }

 protected:
  // The window the user came from is the paste target.
  void showEvent(QShowEvent* event) override;

 private:
  void awake(engine::Engine& engine, std::optional<std::string> initialLink);

  std::shared_ptr<OsServices> os_;
  std::shared_ptr<foundation::Clock> clock_;
  QVBoxLayout* layout_ = nullptr;
  DeepLinkPlugin* deepLinks_ = nullptr;  // kept alive by its registrar
  std::unique_ptr<FrontmostAppChannel> frontmostApp_;
  std::unique_ptr<AccessibilityChannel> accessibility_;
  std::unique_ptr<PasteToAppChannel> pasteToApp_;
  std::unique_ptr<OutsideClickMonitor> globalClickMonitor_;
  engine::Engine* engine_ = nullptr;
};

}  // namespace tarvolt
