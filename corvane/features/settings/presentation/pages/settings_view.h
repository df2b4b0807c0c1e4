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
// change written back through SettingsCubit. Opens the named section and
// brings it into view after its first frame and whenever it is given another
// section.
class SettingsView : public QWidget {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kScrollDuration = std::chrono::milliseconds(300);
  // Which sections are open, by name. Views given the same map share it: a
  // view built later, or shown again, has them as the user last left them.
  using OpenSections = std::map<std::string, bool>;

  // router: where the ignored-apps row navigates (none: the row does nothing).
  // openSections: none, a map of this view's own.
  SettingsView(std::string section, StackRouter* router = nullptr,
               std::shared_ptr<SettingsCubit> cubit = nullptr,
               std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
               std::shared_ptr<OpenSections> openSections = nullptr, QWidget* parent = nullptr);
  ~SettingsView() override;

  const std::string& section() const { return section_; }
  // Another section: opens it and brings it into view (the same one: nothing).
  void setSection(std::string section);
  // Opens the section and brings it into view, also when it is the view's section already
  // (the way to it was taken again, the user having closed it or scrolled away).
  void reveal(std::string section);

  QScrollArea* scrollArea() const { return scroll_; }
  // The section of that name on screen, if the sections are built.
  SettingsSectionGroupAccordion* sectionView(const std::string& name) const;
  QWidget* body() const { return body_; }

 protected:
  void showEvent(QShowEvent* event) override;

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
  std::shared_ptr<OpenSections> open_;
  ClockAnimation scrollAnimation_;
  foundation::Subscription subscription_;
};

}  // namespace corvane
