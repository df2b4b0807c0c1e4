#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCheckBox>

#include "corvane/core/widgets/clock_animation.h"
#include "foundation/async/clock.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace corvane {

class SettingsChevron;

// Icon glyph and title of a section.
class SettingsSectionHeader : public QWidget {
  Q_OBJECT
 public:
  SettingsSectionHeader(char16_t icon, const QString& title, QWidget* parent = nullptr);
};

// A section that folds: a header with a chevron, then its settings, spaced
// 12 px apart while expanded. A tap on the header toggles it; the chevron
// turns and the body grows or shrinks over the durations below.
class SettingsSectionGroupAccordion : public QFrame {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kTurnDuration = std::chrono::milliseconds(150);
  static constexpr foundation::Duration kOpenDuration = std::chrono::milliseconds(150);
  static constexpr foundation::Duration kCloseDuration = std::chrono::milliseconds(100);

  SettingsSectionGroupAccordion(
      char16_t icon, const QString& title, const std::vector<QWidget*>& children,
      bool initiallyExpanded, std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
      QWidget* parent = nullptr);
  ~SettingsSectionGroupAccordion() override;
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  void toggle() { setExpanded(!expanded_); }
  QWidget* headerRow() const { return header_; }
  // The folding part holding the rows (hidden while collapsed).
  QWidget* body() const { return body_; }
  // Degrees the chevron is turned: 0 collapsed, 180 expanded.
  double chevronAngle() const;

 Q_SIGNALS:
  // The user's tap or setExpanded changed it.
  void expandedChanged(bool expanded);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int fullBodyHeight() const;
  void showFold(double fold);

  QWidget* header_ = nullptr;
  SettingsChevron* chevron_ = nullptr;
  QWidget* body_ = nullptr;
  bool expanded_ = true;
  // How far the rows are shown (0..1) when a fold started, and now.
  double foldFrom_ = 1;
  double fold_ = 1;
  double turnFrom_ = 1;
  double turn_ = 1;
  ClockAnimation openAnimation_;
  ClockAnimation closeAnimation_;
  ClockAnimation turnAnimation_;
};

// Title above a smaller subtitle, with a control on the right.
class SettingsRow : public QFrame {
  Q_OBJECT
 public:
  SettingsRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

 protected:
  void addTrailing(QWidget* widget);

 private:
  QWidget* texts_ = nullptr;
};

// An on/off switch: a track with a knob, the primary colour when on.
class SettingsSwitch : public QCheckBox {
  Q_OBJECT
 public:
  explicit SettingsSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {40, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class SettingsSwitchItem : public SettingsRow {
  Q_OBJECT
 public:
  SettingsSwitchItem(const QString& title, const QString& subtitle, bool value,
                     std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  QCheckBox* toggle() const { return switch_; }

 private:
  QCheckBox* switch_;
};

// The choices are given as labels; the handler gets the chosen index.
class SettingsDropdownItem : public SettingsRow {
  Q_OBJECT
 public:
  SettingsDropdownItem(const QString& title, const QString& subtitle, const QStringList& labels,
                       int currentIndex, std::function<void(int)> onChanged,
                       QWidget* parent = nullptr);
  QComboBox* dropdown() const { return combo_; }

  // Over a list of choices of any type. A value that is none of the choices (a stored
  // interval no choice offers) is shown as one more entry, in order among them.
  template <typename T, typename Container>
  static SettingsDropdownItem* of(const QString& title, const QString& subtitle, const T& value,
                                  const Container& choices, std::function<QString(const T&)> label,
                                  std::function<void(const T&)> onChanged) {
    QStringList labels;
    int current = -1;
    std::vector<T> list(std::begin(choices), std::end(choices));
    if (std::find(list.begin(), list.end(), value) == list.end())
      list.insert(std::find_if(list.begin(), list.end(), [&](const T& c) { return value < c; }),
                  value);
    for (std::size_t i = 0; i < list.size(); ++i) {
      labels << label(list[i]);
      if (list[i] == value) current = int(i);
    }
    return new SettingsDropdownItem(title, subtitle, labels, current,
                                    [list, onChanged = std::move(onChanged)](int i) {
                                      if (i >= 0 && std::size_t(i) < list.size())
                                        onChanged(list[std::size_t(i)]);
                                    });
  }

 private:
  QComboBox* combo_;
};

// A whole tappable row with an optional badge and a chevron.
class SettingsNavigationItem : public SettingsRow {
  Q_OBJECT
 public:
  SettingsNavigationItem(const QString& title, const QString& subtitle,
                         std::optional<QString> badge, std::function<void()> onTap,
                         QWidget* parent = nullptr);
  QLabel* badge() const { return badge_; }
  void tap();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* badge_ = nullptr;
  std::function<void()> onTap_;
};

// "Light", "Dark", "System" as one segmented choice.
class SettingsThemeSelector : public QWidget {
  Q_OBJECT
 public:
  SettingsThemeSelector(const QString& theme, std::function<void(const QString&)> onChanged,
                        QWidget* parent = nullptr);
  // The selected segment's value, empty when none is selected.
  QString selected() const;
  void choose(const QString& value);

 private:
  QButtonGroup* group_;
  std::function<void(const QString&)> onChanged_;
};

}  // namespace corvane
