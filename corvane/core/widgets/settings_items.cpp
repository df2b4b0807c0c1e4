/*
 * Builds the pieces of the settings views from Qt widgets: icon labels, section headers, a card
 * that folds its rows open and shut, text rows with a trailing control, and a three-way theme
 * selector. The accordion animates two numbers on the injected clock. fold is the shown share of
 * the body's full height, and turn is the chevron's share of a half-turn. Each animation starts
 * from the current value, so reversing midway carries on from where it was. The controls report
 * only user actions through the callbacks they are given.
 */
#include "corvane/core/widgets/settings_items.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/settings_icons.h"

namespace corvane {

namespace mi = material_icons;

QLabel* settingsIcon(char16_t icon, int size, QWidget* parent) {
  auto* label = new QLabel(mi::glyph(icon), parent);
  label->setFont(mi::font(size));
  setThemeRole(label, "iconButton");
  // A click on the icon goes to the widget beneath, such as a navigation row, which then sees the
  // release itself.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

SettingsSectionHeader::SettingsSectionHeader(char16_t icon, const QString& title, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(settingsIcon(icon, 20, this));
  auto* text = new QLabel(title, this);
  setTextRole(text, TextRole::titleMedium);
  row->addWidget(text, 1);
  // Clicks fall through to the accordion's header widget, whose event filter handles them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The expand glyph, painted turned by an angle.
class SettingsChevron : public QWidget {
 public:
  SettingsChevron(int size, QWidget* parent) : QWidget(parent), font_(mi::font(size)) {
    // Square and one line of the font high, so the glyph turned about its centre stays inside.
    setFixedSize(QFontMetrics(font_).height(), QFontMetrics(font_).height());
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  double angle() const { return angle_; }
  void setAngle(double degrees) {
    angle_ = degrees;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Rotation happens about the centre: move the origin there, turn, then move it back.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle_);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.setFont(font_);
    // Follows the palette's foreground colour, so it matches the style it sits in.
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), Qt::AlignCenter, mi::glyph(settings_icons::kExpandMore));
  }

 private:
  QFont font_;
  double angle_ = 0;
};

SettingsSectionGroupAccordion::SettingsSectionGroupAccordion(
    char16_t icon, const QString& title, const std::vector<QWidget*>& children,
    bool initiallyExpanded, std::shared_ptr<foundation::Clock> clock, QWidget* parent)
    : QFrame(parent),
      openAnimation_(clock, kOpenDuration, QEasingCurve(QEasingCurve::Linear)),
      closeAnimation_(clock, kCloseDuration, QEasingCurve(QEasingCurve::Linear)),
      turnAnimation_(clock, kTurnDuration, QEasingCurve(QEasingCurve::Linear)) {
  setThemeRole(this, "card");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(0);
  header_ = new QWidget(this);
  header_->setCursor(Qt::PointingHandCursor);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(0, 4, 0, 4);
  headerRow->addWidget(new SettingsSectionHeader(icon, title, header_), 1);
  chevron_ = new SettingsChevron(22, header_);
  headerRow->addWidget(chevron_);
  // The filter turns a left-button release on the header into a toggle.
  header_->installEventFilter(this);
  column->addWidget(header_);
  body_ = new QWidget(this);
  auto* rows = new QVBoxLayout(body_);
  // The gap under the header folds with the rows.
  rows->setContentsMargins(0, 12, 0, 0);
  rows->setSpacing(12);
  for (QWidget* child : children) rows->addWidget(child);
  column->addWidget(body_);
  expanded_ = initiallyExpanded;
  // The start state is set directly at its end values, so no animation runs during construction;
  // turn 1 is 180 degrees.
  showFold(expanded_ ? 1 : 0);
  turn_ = expanded_ ? 1 : 0;
  chevron_->setAngle(180 * turn_);
}

SettingsSectionGroupAccordion::~SettingsSectionGroupAccordion() = default;

double SettingsSectionGroupAccordion::chevronAngle() const { return chevron_->angle(); }

// The card's content width gives the height of the rows when that height depends on width, as with
// wrapped labels. Before the first layout the width is 0, and the size hint is used instead.
int SettingsSectionGroupAccordion::fullBodyHeight() const {
  QLayout* rows = body_->layout();
  const int width = layout()->contentsRect().width();
  if (width > 0 && rows->hasHeightForWidth()) return rows->totalHeightForWidth(width);
  return rows->totalSizeHint().height();
}

// At 0 the body is hidden, and at 1 it is shown with no cap, so it can still grow when its rows
// change. In between, the cap is the share of the full height: 0.25 of 200 px gives 50 px.
void SettingsSectionGroupAccordion::showFold(double fold) {
  fold_ = fold;
  if (fold <= 0) {
    body_->setMaximumHeight(QWIDGETSIZE_MAX);
    body_->hide();
  } else if (fold >= 1) {
    body_->setMaximumHeight(QWIDGETSIZE_MAX);
    body_->show();
  } else {
    body_->setMaximumHeight(static_cast<int>(std::lround(fold * fullBodyHeight())));
    body_->show();
  }
}

void SettingsSectionGroupAccordion::setExpanded(bool expanded) {
  // A repeated state starts no animation and emits no signal.
  if (expanded == expanded_) return;
  expanded_ = expanded;
  const double target = expanded ? 1 : 0;
  // Both are stopped so that only one animation drives the fold at a time.
  openAnimation_.stop();
  closeAnimation_.stop();
  // The start point is the fold as it stands. Reversing at 0.5 closes from 0.5 to 0 over the whole
  // close duration.
  foldFrom_ = fold_;
  (expanded ? openAnimation_ : closeAnimation_).start([this, target](double t) {
    // The end snaps to exactly 0 or 1, so showFold takes its hide or uncapped branch.
    showFold(t >= 1 ? target : foldFrom_ + (target - foldFrom_) * t);
  });
  turnFrom_ = turn_;
  turnAnimation_.start([this, target](double t) {
    turn_ = t >= 1 ? target : turnFrom_ + (target - turnFrom_) * t;
    chevron_->setAngle(180 * turn_);
  });
  // Emitted at once, before either animation has finished.
  Q_EMIT expandedChanged(expanded);
}

// A left-button release anywhere on the header counts as a click and is consumed; all other events
// pass on.
bool SettingsSectionGroupAccordion::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    toggle();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// The text column takes every spare width with stretch 1. Word wrap lets long titles break instead
// of pushing the trailing controls out.
SettingsRow::SettingsRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  texts_ = new QWidget(this);
  auto* column = new QVBoxLayout(texts_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* titleLabel = new QLabel(title, texts_);
  titleLabel->setWordWrap(true);
  setTextRole(titleLabel, TextRole::bodyLarge);
  column->addWidget(titleLabel);
  auto* subtitleLabel = new QLabel(subtitle, texts_);
  subtitleLabel->setWordWrap(true);
  setTextRole(subtitleLabel, TextRole::bodySmall);
  column->addWidget(subtitleLabel);
  row->addWidget(texts_, 1);
}

void SettingsRow::addTrailing(QWidget* widget) {
  // Depends on layout() being the row built in the constructor. Each widget is appended to the
  // right at its natural width, centred vertically.
  static_cast<QHBoxLayout*>(layout())->addWidget(widget, 0, Qt::AlignVCenter);
}

SettingsSwitch::SettingsSwitch(QWidget* parent) : QCheckBox(parent) {
  setCursor(Qt::PointingHandCursor);
  // Fixed at the check box's size hint from construction; the switch is painted inside that box.
  setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A disabled switch is drawn at 38% opacity.
  if (!isEnabled()) painter.setOpacity(0.38);
  const QPalette& p = palette();
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radius = track.height() / 2;
  QColor off = p.color(QPalette::Mid);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? p.color(QPalette::Highlight) : off);
  painter.drawRoundedRect(track, radius, radius);
  // The knob is the track height minus 6, inset 3 px at either end. A 20 px widget gives an 18 px
  // track and a 12 px knob, placed at left + 3 when off or right − 15 when on.
  const qreal knob = track.height() - 6;
  const qreal x = isChecked() ? track.right() - 3 - knob : track.left() + 3;
  painter.setBrush(isChecked() ? p.color(QPalette::HighlightedText) : p.color(QPalette::Base));
  painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

SettingsSwitchItem::SettingsSwitchItem(const QString& title, const QString& subtitle, bool value,
                                       std::function<void(bool)> onChanged, QWidget* parent)
    : SettingsRow(title, subtitle, parent), switch_(new SettingsSwitch(this)) {
  // Set before the connection, so the initial value does not reach onChanged; later programmatic
  // changes would.
  switch_->setChecked(value);
  switch_->setAccessibleName(title);
  QObject::connect(switch_, &QCheckBox::toggled, switch_,
                   [onChanged = std::move(onChanged)](bool on) { onChanged(on); });
  addTrailing(switch_);
}

namespace {
// The box is the theme's (its style sheet); a styled box draws no arrow of its own, so the
// expand glyph is painted here, in the theme's icon colour.
class SettingsDropdown : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // The base class paints the themed box first, then the glyph goes in the rightmost kArrowRoom
  // pixels, 6 px from the edge. A 200 px box draws it between x 168 and 194.
  void paintEvent(QPaintEvent* event) override {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(mi::font(18));
    painter.setPen(currentTheme().colors.icon);
    painter.drawText(QRect(width() - kArrowRoom, 0, kArrowRoom - 6, height()), Qt::AlignCenter,
                     mi::glyph(settings_icons::kExpandMore));
  }

 private:
  static constexpr int kArrowRoom = 32;
};
}  // namespace

SettingsDropdownItem::SettingsDropdownItem(const QString& title, const QString& subtitle,
                                           const QStringList& labels, int currentIndex,
                                           std::function<void(int)> onChanged, QWidget* parent)
    : SettingsRow(title, subtitle, parent), combo_(new SettingsDropdown(this)) {
  combo_->addItems(labels);
  combo_->setCurrentIndex(currentIndex);
  combo_->setAccessibleName(title);
  // The minimum width keeps room for the labels next to the painted arrow.
  combo_->setMinimumWidth(164);
  // Only the user's choice counts, not the initial selection.
  QObject::connect(combo_, QOverload<int>::of(&QComboBox::activated), combo_,
                   [onChanged = std::move(onChanged)](int i) { onChanged(i); });
  addTrailing(combo_);
}

SettingsNavigationItem::SettingsNavigationItem(const QString& title, const QString& subtitle,
                                               std::optional<QString> badge,
                                               std::function<void()> onTap, QWidget* parent)
    : SettingsRow(title, subtitle, parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  if (badge) {
    badge_ = new QLabel(*badge, this);
    setThemeRole(badge_, "chip");
    addTrailing(badge_);
  }
  // Added last, so the chevron sits to the right of the badge.
  addTrailing(settingsIcon(settings_icons::kChevronRight, 22, this));
}

void SettingsNavigationItem::tap() {
  if (onTap_) onTap_();
}

void SettingsNavigationItem::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release inside the row taps; a press dragged out and released elsewhere does nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->pos())) tap();
}

SettingsThemeSelector::SettingsThemeSelector(const QString& theme,
                                             std::function<void(const QString&)> onChanged,
                                             QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)), onChanged_(std::move(onChanged)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("Theme"), this);
  setTextRole(title, TextRole::bodyLarge);
  column->addWidget(title);
  auto* subtitle = new QLabel(QStringLiteral("Choose your preferred theme."), this);
  setTextRole(subtitle, TextRole::bodySmall);
  column->addWidget(subtitle);
  auto* segments = new QHBoxLayout();
  segments->setSpacing(6);
  const struct {
    const char* label;
    char16_t icon;
  } kSegments[] = {{"Light", settings_icons::kLightMode},
                   {"Dark", settings_icons::kDarkMode},
                   {"System", settings_icons::kSystemTheme}};
  group_->setExclusive(false);  // none selected is allowed; exclusivity is kept below
  for (const auto& s : kSegments) {
    // The value is the lower-cased label ("light", "dark" or "system"). A theme matching none
    // leaves every button unchecked.
    const QString value = QString::fromLatin1(s.label).toLower();
    auto* button = new QPushButton(QString::fromLatin1(s.label), this);
    button->setIcon(glyphIcon(s.icon, &ColorScheme::onSurface));
    button->setCheckable(true);
    button->setProperty("value", value);
    button->setChecked(value == theme);
    // The checked segment takes the default filled look; the others use the text-button role.
    setThemeRole(button, button->isChecked() ? "" : "textButton");
    group_->addButton(button);
    segments->addWidget(button, 1);
    // In the non-exclusive group a click on the checked button unchecks it first. choose then
    // re-checks it, and onChanged is called even for the same value.
    QObject::connect(button, &QPushButton::clicked, this, [this, value] { choose(value); });
  }
  column->addLayout(segments);
}

QString SettingsThemeSelector::selected() const {
  // Empty when no segment is checked.
  for (QAbstractButton* b : group_->buttons())
    if (b->isChecked()) return b->property("value").toString();
  return {};
}

void SettingsThemeSelector::choose(const QString& value) {
  for (QAbstractButton* b : group_->buttons()) {
    const bool on = b->property("value").toString() == value;
    b->setChecked(on);
    // The roles are refreshed here, since the constructor sets them only once.
    setThemeRole(b, on ? "" : "textButton");
  }
  if (onChanged_) onChanged_(value);
}

}  // namespace corvane
