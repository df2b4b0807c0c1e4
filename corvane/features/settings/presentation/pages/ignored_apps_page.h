#pragma once

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "corvane/core/domain/user_settings.h"
#include "corvane/core/errors/value_wrapper.h"
#include "corvane/core/platform/source_app/source_app.h"
#include "foundation/stream/subscription.h"

class QVBoxLayout;

namespace corvane {

class SettingsCubit;
struct SettingsState;
class StackRouter;

// One ignored application with its "Resume Tracking" button.
class IgnoredAppsTile : public QFrame {
  Q_OBJECT
 public:
  IgnoredAppsTile(SourceApp app, std::shared_ptr<SettingsCubit> cubit, QWidget* parent = nullptr);
  QPushButton* resumeButton() const { return resume_; }

 private:
  QPushButton* resume_;
};

// The applications whose copies are not captured, each of which can be
// resumed. Opened over the settings page of router, its title bar leads back
// there ("ignoredAppsBack").
class IgnoredAppsPage : public QWidget {
  Q_OBJECT
 public:
  explicit IgnoredAppsPage(std::shared_ptr<SettingsCubit> cubit = nullptr,
                           QWidget* parent = nullptr, StackRouter* router = nullptr);
  ~IgnoredAppsPage() override;
  // The title bar's way back; none when the page has nothing under it.
  QPushButton* backButton() const { return back_; }
  // The tile of a bundle id ("ignored_app_tile_<bundle id>"), if shown.
  IgnoredAppsTile* tile(const std::string& bundleId) const;
  QWidget* body() const { return body_; }

 private:
  void rebuild();

  std::shared_ptr<SettingsCubit> cubit_;
  ValueWrapper<UserSettings> shown_;
  QVBoxLayout* slot_ = nullptr;
  QWidget* body_ = nullptr;
  QPushButton* back_ = nullptr;
  foundation::Subscription subscription_;
};

}  // namespace corvane
