#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>

#include "corvane/core/widgets/clock_animation.h"

class QLabel;

namespace corvane {

// The application icon, 32 x 32 with rounded corners, and optionally "Tarvolt" beside it. UI
// thread only, like every view here.
class AppLogo : public QWidget {
  Q_OBJECT
 public:
  explicit AppLogo(bool showName, QWidget* parent = nullptr);
  void setShowName(bool showName);
  bool showsName() const;

 private:
  QLabel* name_;
};

// One entry of the rail. Unfolded: icon, label and, when selected, a small primary bar;
// folded: the icon alone with the label as tooltip. The background moves to its new colour
// (hover, selection) over 250 ms.
class SidebarItem : public QWidget {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kHoverDuration = std::chrono::milliseconds(250);

  SidebarItem(char16_t icon, const QString& label, std::function<void()> onTap, bool selected,
              std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
              QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setExpanded(bool expanded);
  bool isHovered() const { return hovered_; }
  QString label() const { return label_; }
  // The background as painted now, and the one it is moving to.
  QColor background() const { return background_; }
  QColor targetBackground() const;
  // The label's font: medium body text, semi-bold when selected.
  QFont labelFont() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void animateBackground();

  char16_t icon_;
  QString label_;
  std::function<void()> onTap_;
  bool selected_;
  bool expanded_ = true;
  bool hovered_ = false;
  QColor background_;
  ClockAnimation backgroundAnimation_;
};

}  // namespace corvane
