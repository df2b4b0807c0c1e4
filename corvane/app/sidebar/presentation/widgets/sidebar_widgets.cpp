/*
 * Paints the rail's logo and its entries. AppLogo is a row with a rounded icon and an optional
 * name label. SidebarItem draws itself and chooses its background from selection first, then
 * hover. A ClockAnimation carries the background toward that target on every change. The layout of
 * icon and label follows the folded or unfolded state, and a left-button release inside the item
 * runs the tap callback. A palette or style change stops the animation and jumps straight to the
 * new colour.
 */
#include "corvane/app/sidebar/presentation/widgets/sidebar_widgets.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/assets.h"
#include "corvane/core/widgets/material_icons.h"

namespace corvane {

namespace {

// Scales the bundled icon to side × side and clips it to 8-pixel rounded corners on a transparent
// pixmap.
QPixmap roundedLogo(int side) {
  const QPixmap source = assetPixmap(QStringLiteral("assets/icons/icon.png"));
  QPixmap out(side, side);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, side, side), 8, 8);
  p.setClipPath(clip);
  p.drawPixmap(QRect(0, 0, side, side), source);
  return out;
}

}  // namespace

AppLogo::AppLogo(bool showName, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* image = new QLabel(this);
  image->setFixedSize(32, 32);
  image->setPixmap(roundedLogo(32));
  row->addWidget(image);
  name_ = new QLabel(QStringLiteral("Tarvolt"), this);
  name_->setWordWrap(false);
  setTextRole(name_, TextRole::titleLarge);
  row->addWidget(name_);
  row->addStretch();
  setShowName(showName);
}

void AppLogo::setShowName(bool showName) { name_->setVisible(showName); }
// isHidden answers for the label alone, so the result holds even while the logo or its parents are
// not shown.
bool AppLogo::showsName() const { return !name_->isHidden(); }

SidebarItem::SidebarItem(char16_t icon, const QString& label, std::function<void()> onTap,
                         bool selected, std::shared_ptr<foundation::Clock> clock, QWidget* parent)
    : QWidget(parent),
      icon_(icon),
      label_(label),
      onTap_(std::move(onTap)),
      selected_(selected),
      backgroundAnimation_(std::move(clock), kHoverDuration, QEasingCurve(QEasingCurve::Linear)) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The item starts on its target colour, without animating.
  background_ = targetBackground();
}

// Selection wins over hover. A selected item gets primary at 12 % alpha whether hovered or not, a
// hovered item gets onSurface at 6 %, and any other item is transparent.
QColor SidebarItem::targetBackground() const {
  const auto& c = currentTheme().colors;
  QColor bg = Qt::transparent;
  if (selected_) {
    bg = c.primary;
    bg.setAlphaF(0.12);
  } else if (hovered_) {
    bg = c.onSurface;
    bg.setAlphaF(0.06);
  }
  return bg;
}

void SidebarItem::animateBackground() {
  const QColor to = targetBackground();
  // Fading from or to nothing keeps the hue and moves only the alpha.
  const QColor from =
      background_.alpha() == 0 ? QColor(to.red(), to.green(), to.blue(), 0) : background_;
  const QColor end = to.alpha() == 0 ? QColor(from.red(), from.green(), from.blue(), 0) : to;
  QPointer<SidebarItem> self(this);
  backgroundAnimation_.start([self, from, end, to](double t) {
    if (!self) return;
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    self->background_ =
        t >= 1 ? to
               : QColor::fromRgbF(mix(from.redF(), end.redF()), mix(from.greenF(), end.greenF()),
                                  mix(from.blueF(), end.blueF()), mix(from.alphaF(), end.alphaF()));
    self->update();
  });
}

void SidebarItem::setSelected(bool selected) {
  // An unchanged value returns early, so the background animation is not restarted.
  if (selected_ == selected) return;
  selected_ = selected;
  animateBackground();
  update();
}

void SidebarItem::setExpanded(bool expanded) {
  // The rail refreshes on every new history; an unchanged entry is not painted again.
  const QString tip = expanded ? QString() : label_;
  // Both the fold state and the tooltip must match for the early return.
  if (expanded_ == expanded && toolTip() == tip) return;
  expanded_ = expanded;
  setToolTip(tip);
  update();
}

// The width hint follows the fold state: 188 unfolded, 52 folded. The height is always 44.
QSize SidebarItem::sizeHint() const { return {expanded_ ? 188 : 52, 44}; }

QFont SidebarItem::labelFont() const {
  TextStyle style = AppTextStyle::bodyMedium();
  style.weight = selected_ ? 600 : 400;
  return style.font();
}

void SidebarItem::paintEvent(QPaintEvent*) {
  const auto& c = currentTheme().colors;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  // A fully transparent background skips the fill.
  if (background_.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(background_);
    p.drawRoundedRect(box, 12, 12);
  }
  const QColor fg = selected_ ? c.primary : c.onSurface;
  p.setPen(fg);
  p.setFont(material_icons::font(22));
  // Folded, only the icon is drawn, centred in the whole item, with no label or bar.
  if (!expanded_) {
    p.drawText(box, Qt::AlignCenter, material_icons::glyph(icon_));
    return;
  }
  p.drawText(QRectF(14, 0, 24, height()), Qt::AlignCenter, material_icons::glyph(icon_));
  const QFont f = labelFont();
  p.setFont(f);
  const int textLeft = 50;
  // A selected label stops 24 pixels from the right edge, leaving room for the bar drawn from
  // width − 16 to width − 12. Otherwise it stops 12 pixels from the edge.
  const int textRight = selected_ ? width() - 24 : width() - 12;
  const QRectF textBox(textLeft, 0, textRight - textLeft, height());
  const QFontMetrics fm(f);
  // The fade is applied only when the label is wider than its box. The colour is solid up to 75 %
  // of the box width and fully clear at the right end.
  if (fm.horizontalAdvance(label_) > textBox.width()) {
    // Fades out towards the end rather than cutting a letter in half.
    QLinearGradient fade(textBox.topLeft(), textBox.topRight());
    fade.setColorAt(0.75, fg);
    QColor clear = fg;
    clear.setAlpha(0);
    fade.setColorAt(1, clear);
    p.setPen(QPen(QBrush(fade), 1));
  }
  // The clip keeps the label out of the bar's area. It is lifted before the bar is drawn.
  p.setClipRect(textBox);
  p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label_);
  p.setClipping(false);
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.primary);
    // The bar is 4 × 12 and centred vertically; at a height of 44 its top sits at 16.
    p.drawRoundedRect(QRectF(width() - 16, (height() - 12) / 2.0, 4, 12), 2, 2);
  }
}

void SidebarItem::enterEvent(QEvent*) {
  // The guard keeps repeated enter events from restarting the fade.
  if (!hovered_) {
    hovered_ = true;
    animateBackground();
  }
}

void SidebarItem::leaveEvent(QEvent*) {
  // The guard keeps repeated leave events from restarting the fade.
  if (hovered_) {
    hovered_ = false;
    animateBackground();
  }
}

void SidebarItem::changeEvent(QEvent* event) {
  // A new theme takes effect at once, without a fade from the old theme's colour.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    backgroundAnimation_.stop();
    background_ = targetBackground();
    update();
  }
  QWidget::changeEvent(event);
}

void SidebarItem::mouseReleaseEvent(QMouseEvent* event) {
  // The tap fires only when the release lands inside the item, so pressing and dragging out
  // cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && onTap_) onTap_();
}

}  // namespace corvane
