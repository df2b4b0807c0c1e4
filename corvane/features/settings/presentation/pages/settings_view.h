#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "corvane/core/settings/settings_state.h"
#include "corvane/core/widgets/clock_animation.h"
#include "foundation/async/clock.h"
#include "foundation/stream/subscription.h"

class QScrollArea;
class QStackedLayout;

namespace corvane {

class SettingsCubit;
class SettingsSectionGroupAccordion;
class StackRouter;

// The settings screen: the current record in six folding sections, each
// change written back through SettingsCubit. Brings the named section into
// view after its first frame and whenever it is given another section.
class SettingsView : public QWidget {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kScrollDuration = std::chrono::milliseconds(300);

  // router: where the ignored-apps row navigates (none: the row does nothing).
  SettingsView(std::string section, StackRouter* router = nullptr,
               std::shared_ptr<SettingsCubit> cubit = nullptr,
               std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
               QWidget* parent = nullptr);
  ~SettingsView() override;

  const std::string& section() const { return section_; }
  void setSection(std::string section);

  QScrollArea* scrollArea() const { return scroll_; }
  // The section of that name on screen, if the sections are built.
  SettingsSectionGroupAccordion* sectionView(const std::string& name) const;
  QWidget* body() const { return body_; }

 private:
  void onState(const SettingsState& state);
  void rebuild();
  QWidget* buildSections(const UserSettings& settings);
  void scrollToSection(const std::string& name);

  std::string section_;
  StackRouter* router_;
  std::shared_ptr<SettingsCubit> cubit_;
  std::shared_ptr<foundation::Clock> clock_;
  ValueWrapper<UserSettings> shown_;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  std::map<std::string, SettingsSectionGroupAccordion*> sections_;
  std::map<std::string, bool> expanded_;
  ClockAnimation scrollAnimation_;
  foundation::Subscription subscription_;
};

}  // namespace corvane
