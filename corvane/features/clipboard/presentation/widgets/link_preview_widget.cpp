/*
 * Builds a link item's preview card and a small turning progress mark. The settings listener calls
 * apply only when the preview choice flips; apply either hides the widget or shows a loading card
 * and starts the one fetch, whose result is stored in result_ and turned into a card by
 * showResult. Every card goes through showBox, which hides and drops the previous frame, so only
 * the newest card is visible. ProgressSpinner repaints on a periodic clock tick while shown, its
 * angle taken from the elapsed time rather than from a count of ticks.
 */
#include "corvane/features/clipboard/presentation/widgets/link_preview_widget.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "foundation/async/detach.h"

namespace corvane {

namespace {

QLabel* boxText(const QString& text, TextRole role, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  setTextRole(l, role);
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

// Settings not loaded yet (an empty value) count as previews on.
bool LinkPreviewWidget::previewLinksOf(const SettingsCubit& settings) {
  const auto& value = settings.state().settings.value();
  return value ? value->previewLinks : true;
}

LinkPreviewWidget::LinkPreviewWidget(const QString& link, std::shared_ptr<SettingsCubit> settings,
                                     std::shared_ptr<platform::LinkMetadataFetcher> fetcher,
                                     QWidget* parent)
    : QWidget(parent), link_(link), settings_(std::move(settings)), fetcher_(std::move(fetcher)) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  if (settings_) {
    // Only a change of the preview choice reaches apply; updates to other settings leave the card
    // as it is.
    sub_ = settings_->stream().listen([this](const SettingsState&) {
      const bool enabled = previewLinksOf(*settings_);
      if (enabled != enabled_) apply(enabled);
    });
  }
  apply(settings_ ? previewLinksOf(*settings_) : true);
}

// Cancelled here so the listener, which captures this, cannot run on a destroyed widget.
LinkPreviewWidget::~LinkPreviewWidget() { sub_.cancel(); }

void LinkPreviewWidget::showEvent(QShowEvent*) {
  // 40 % of the window, never wider than the place it is given.
  if (QWidget* w = window(); w && w != this) {
    // Example: in a 1000 px window the card may be 400 px wide, less when the parent's contents
    // are narrower, but never under 200 px.
    int width = int(w->width() * 0.4);
    if (parentWidget() && parentWidget()->width() > 0)
      width = std::min(width, parentWidget()->contentsRect().width());
    setMaximumWidth(std::max(width, 200));
  }
}

void LinkPreviewWidget::apply(bool enabled) {
  enabled_ = enabled;
  // Turning off keeps result_, so turning back on shows the stored result without fetching again.
  if (!enabled) {
    phase_ = Phase::hidden;
    showBox(nullptr);
    hide();
    return;
  }
  show();
  if (result_) {
    showResult(*result_);
    return;
  }
  phase_ = Phase::loading;
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(
      boxText(QStringLiteral("Loading link preview..."), TextRole::bodySmall, content));
  column->addWidget(new ProgressSpinner(20, currentTheme().colors.primary, content));
  showBox(content);
  // requested_ allows at most one fetch per widget, even when previews are toggled while it runs;
  // without a fetcher the loading card stays.
  if (!requested_ && fetcher_) {
    requested_ = true;
    // The QPointer lets the coroutine tell, after its await, whether the widget was destroyed
    // meanwhile.
    foundation::detach(load(QPointer<LinkPreviewWidget>(this)), "Loading a link preview",
                       "LinkPreviewWidget");
  }
}

QCoro::Task<void> LinkPreviewWidget::load(QPointer<LinkPreviewWidget> self) {
  // The fetcher and link are copied into the coroutine frame, so the fetcher stays alive for the
  // whole fetch.
  auto fetcher = fetcher_;
  const QString link = link_;
  auto task = fetcher->fetch(link);
  platform::LinkFetchResult result = co_await std::move(task);
  // Nothing of this is touched after the await until self shows the widget still exists.
  if (!self) co_return;
  result_ = result;
  // When previews were turned off during the fetch, the result is only stored and appears on the
  // next apply(true).
  if (enabled_) showResult(result);
}

void LinkPreviewWidget::showResult(const platform::LinkFetchResult& result) {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // A fetch reported ok but carrying no metadata shows the failure text as well.
  if (!result.ok() || !result.metadata) {
    phase_ = Phase::failed;
    column->addWidget(
        boxText(QStringLiteral("Failed to load link preview"), TextRole::bodySmall, content));
  } else {
    phase_ = Phase::loaded;
    const auto& m = *result.metadata;
    // The site falls back to the address's host and the title to the whole address, so a loaded
    // card always has a title line; empty site and description lines are left out.
    const QString site = m.siteName.isEmpty() ? m.url.host() : m.siteName;
    if (!site.isEmpty()) column->addWidget(boxText(site, TextRole::labelSmall, content));
    column->addWidget(
        boxText(m.title.isEmpty() ? m.url.toString() : m.title, TextRole::titleSmall, content));
    if (!m.description.isEmpty())
      column->addWidget(boxText(m.description, TextRole::bodySmall, content));
  }
  showBox(content);
}

// The old frame is hidden at once and deleted later by the event loop; a null content only removes
// the card.
void LinkPreviewWidget::showBox(QWidget* content) {
  if (box_) {
    box_->hide();
    box_->deleteLater();
    box_ = nullptr;
  }
  if (!content) return;
  box_ = new QFrame(this);
  box_->setObjectName("linkPreviewCard");
  // The id selector keeps background, border and rounding on the frame itself rather than on its
  // labels.
  box_->setStyleSheet(QString("#linkPreviewCard { background: %1; border: 1px solid %2;"
                              " border-radius: 12px; }")
                          .arg(currentTheme().colors.surface.name(QColor::HexArgb),
                               currentTheme().colors.outline.name(QColor::HexArgb)));
  auto* inner = new QVBoxLayout(box_);
  inner->setContentsMargins(16, 16, 16, 16);
  // content was made without a parent; once reparented, deleting the frame deletes it too.
  content->setParent(box_);
  inner->addWidget(content);
  layout_->addWidget(box_);
}

QStringList LinkPreviewWidget::shownTexts() const {
  QStringList out;
  // No card, or a hidden widget, gives an empty list.
  if (!box_ || isHidden()) return out;
  for (auto* l : box_->findChildren<QLabel*>()) out << l->text();
  return out;
}

ProgressSpinner::ProgressSpinner(int side, QColor color, QWidget* parent,
                                 std::shared_ptr<foundation::Clock> clock)
    : QWidget(parent), color_(std::move(color)), clock_(std::move(clock)) {
  setFixedSize(side, side);
}

ProgressSpinner::~ProgressSpinner() { ticker_.cancel(); }

void ProgressSpinner::showEvent(QShowEvent*) {
  // A second show while ticking keeps the running ticker and its start time.
  if (ticker_.isActive()) return;
  start_ = clock_->now();
  QPointer<ProgressSpinner> self(this);
  ticker_ = clock_->periodic(std::chrono::milliseconds(16), [self] {
    if (!self) return;
    const double elapsed = double(self->clock_->now().difference(self->start_).count());
    // Example: 2000 ms after start, 2000 / 1333 is about 1.50, its fraction 0.50, so the arc
    // starts at about 180 degrees.
    self->angle_ = std::fmod(elapsed / double(kTurn.count()), 1.0) * 360.0;
    self->update();
  });
}

// No ticks while hidden; the next show starts a new turn from the clock's current time.
void ProgressSpinner::hideEvent(QHideEvent*) { ticker_.cancel(); }

void ProgressSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 2 px round-capped pen draws in a rect inset by 1 px so the stroke stays inside the widget;
  // the arc spans 270 degrees, in the sixteenths of a degree Qt expects, leaving a quarter open.
  p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
  // Qt counts angles counter-clockwise: subtracting turns the arc clockwise.
  p.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), int((90 - angle_) * 16), 270 * 16);
}

}  // namespace corvane
