/*
 * Builds and refreshes the side panel for one clipboard item: a header with the type badge and
 * close button, a scrolling body of a preview card and information rows, and Copy, Pin and Delete
 * buttons. The body is thrown away and rebuilt from the shared item_ on each setItem, on a
 * code-detection result for the same content hash, on settings changes that alter the source row,
 * and on theme changes. The two free helpers bound the preview text and count characters without
 * converting the whole content. SourceAppPrivacyControl asks for confirmation in a snack bar
 * before toggling an app's exclusion, and sourceAppPrivacyControlSideEffects builds the listeners
 * that report that toggle's result with a toast and clear the selection.
 */
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_details_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "corvane/core/extensions/text_case.h"
#include "corvane/core/platform/source_app/source_app_helper.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/app_text_style.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/glyph_icon.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/core/widgets/snackbar_content.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/core/widgets/transient_scroll_bar.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"
#include "corvane/features/clipboard/presentation/widgets/cached_clipboard_image.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_badge.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_image_cache.h"
#include "corvane/features/clipboard/presentation/widgets/highlighted_preview.h"
#include "corvane/features/clipboard/presentation/widgets/link_preview_widget.h"
#include "corvane/features/clipboard/presentation/widgets/retention_warning_badge.h"
#include "corvane/l10n/localizations_of.h"
#include "engine/frame/frame.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"
#include "foundation/text/utf8.h"

namespace corvane {

namespace {

QString hex(const QColor& c) { return c.name(QColor::HexArgb); }

// Plain text format stops clipboard content such as "<b>" from being read as rich text; the role
// sets the font before callers override colour or font.
QLabel* label(const QString& text, TextRole role, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  setTextRole(l, role);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// A text shown in the on-surface colour (the row values, the preview), which the small and
// medium body roles would draw fainter.
QLabel* onSurfaceLabel(const QString& text, QWidget* parent) {
  auto* l = label(text, TextRole::bodySmall, parent);
  l->setStyleSheet(QString("color: %1;").arg(hex(currentTheme().colors.onSurface)));
  return l;
}

// The title is upper-cased here, and the functional font replaces the one the labelSmall role set.
QLabel* sectionLabel(const QString& text, QWidget* parent) {
  auto* l = label(text.toUpper(), TextRole::labelSmall, parent);
  l->setFont(AppTextStyle::functionalSmall().font());
  l->setStyleSheet(QString("color: %1;").arg(hex(currentTheme().colors.onTertiary)));
  return l;
}

QPushButton* pillButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setCursor(Qt::PointingHandCursor);
  b->setIconSize(QSize(16, 16));
  return b;
}

// One information row: icon tile, label over value, then the action below when there is one.
QWidget* infoRow(const QString& labelText, char16_t glyph, QWidget* value, QWidget* action,
                 QWidget* parent) {
  // The row's object name and its infoLabel property are what infoLabels searches for and reads
  // back, so both must stay on every row.
  const auto& c = currentTheme().colors;
  auto* row = new QFrame(parent);
  row->setObjectName("infoRow");
  row->setProperty("infoLabel", labelText);
  row->setStyleSheet(
      QString("#infoRow { background: %1; border-radius: 12px; }").arg(hex(c.surface)));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(12);
  auto* line = new QHBoxLayout();
  line->setSpacing(12);
  auto* tile = new QLabel(material_icons::glyph(glyph), row);
  tile->setFixedSize(28, 28);
  tile->setAlignment(Qt::AlignCenter);
  tile->setFont(material_icons::font(16));
  tile->setStyleSheet(QString("background: %1; color: %2; border-radius: 8px;")
                          .arg(hex(c.tertiary), hex(c.onTertiary)));
  line->addWidget(tile, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* l = label(labelText, TextRole::bodySmall, row);
  l->setFont(AppTextStyle::bodySmall().withSize(11).font());
  QColor dim = c.onSurface;
  dim.setAlphaF(0.7);
  l->setStyleSheet(QString("color: %1;").arg(hex(dim)));
  texts->addWidget(l);
  // Callers create value and action with no parent; reparenting them here makes the row their
  // owner, so they are deleted with it when rebuild clears the body.
  value->setParent(row);
  texts->addWidget(value);
  line->addLayout(texts, 1);
  column->addLayout(line);
  if (action) {
    action->setParent(row);
    column->addWidget(action, 0, Qt::AlignLeft);
  }
  return row;
}

}  // namespace

// Example: for a 70,000-byte text, cut starts at 65,536; if that byte is a UTF-8 continuation byte
// (10xxxxxx) the loop steps back to the lead byte, so no character is split. Content at or under
// the limit is never moved back.
QString boundedPreviewText(const std::string& content) {
  std::size_t cut = std::min(content.size(), kPreviewPrefixBytes);
  while (cut < content.size() && cut > 0 &&
         (static_cast<unsigned char>(content[cut]) & 0xC0) == 0x80)
    --cut;
  // end stops at the newline that completes kPreviewMaxLines lines, so that newline and everything
  // after it are dropped. With a limit of 2, "a\nb\nc" yields "a\nb"; with fewer newlines, end
  // reaches cut.
  std::size_t lines = 0, end = 0;
  while (end < cut) {
    if (content[end] == '\n' && ++lines == std::size_t(kPreviewMaxLines)) break;
    ++end;
  }
  return QString::fromUtf8(content.data(), int(std::min(end, cut)));
}

// ASCII bytes take a fast path of one unit each. Other sequences are decoded: a valid code point
// at or above U+10000 needs a surrogate pair (two units), and anything else, including a malformed
// sequence, counts one. Example: "é😀" is 6 bytes, 1 + 2 = 3 units.
std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++units;
      ++pos;
      continue;
    }
    const auto cp = foundation::utf8::decodeAt(text, pos);
    units += cp.valid && cp.value >= 0x10000 ? 2 : 1;
    pos += cp.length;
  }
  return units;
}

// The scroll-to-top animation runs 300 ms on the injected clock, so tests can drive it.
ClipboardItemDetailsView::ClipboardItemDetailsView(HistoryScreenDeps deps, Actions actions,
                                                   QWidget* parent)
    : QFrame(parent),
      deps_(std::move(deps)),
      actions_(std::move(actions)),
      scrollAnimation_(deps_.clock, std::chrono::milliseconds(300),
                       QEasingCurve(QEasingCurve::InCubic)) {
  // The object name is the selector restyle uses for the panel's background and rounded corners.
  setObjectName("itemDetails");
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);

  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  header->addWidget(label(sentenceCase("Item Details"), TextRole::headlineSmall, this), 1);
  typeBadge_ = new ClipboardBadge(std::nullopt, QString(), this);
  header->addWidget(typeBadge_);
  auto* close = new QToolButton(this);
  close->setObjectName("detailsClose");
  close->setFont(material_icons::font(20));
  close->setText(material_icons::glyph(material_icons::kClose));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet("QToolButton { border: none; background: transparent; }");
  // Each action is optional, so it is checked before being called.
  connect(close, &QToolButton::clicked, this, [this] {
    if (actions_.close) actions_.close();
  });
  header->addWidget(close);
  column->addLayout(header);
  column->addSpacing(16);
  // A large text's detection ended after the panel was built: its badge and preview follow it.
  connect(ClipboardItemCodeExtension::notifier(), &CodeDetectionNotifier::detected, this,
          [this](const QString& contentHash) {
            // item_ is never null: it starts as the empty item and setItem replaces a null pointer
            // with emptyValue, so this dereference is always valid.
            if (item_->contentHash == contentHash.toStdString()) rebuild();
          });

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet("QScrollArea { background: transparent; }");
  // The transient bar sits over scroll_ and is what scrollBar() returns.
  scrollBar_ = new TransientScrollBar(scroll_, deps_.clock);
  // The body widget gets no parent; setWidget makes the scroll area its owner.
  auto* inner = new QWidget();
  inner->setObjectName("detailsBody");
  inner->setStyleSheet("#detailsBody { background: transparent; }");
  body_ = new QVBoxLayout(inner);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(0);
  scroll_->setWidget(inner);
  column->addWidget(scroll_, 1);
  column->addSpacing(24);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(0);
  copy_ = pillButton(sentenceCase("Copy"), this);
  copy_->setIcon(glyphIcon(material_icons::kContentCopy, &ColorScheme::onPrimary));
  copy_->setObjectName("detailsCopy");
  pin_ = pillButton(sentenceCase("Pin"), this);
  pin_->setObjectName("detailsPin");
  delete_ = pillButton(sentenceCase("Delete"), this);
  delete_->setIcon(glyphIcon(material_icons::kDelete, &ColorScheme::error));
  delete_->setObjectName("detailsDelete");
  // The same label font is applied to all three buttons; restyle adds their colours.
  for (auto* b : {copy_, pin_, delete_}) b->setFont(AppTextStyle::labelMedium().font());
  buttons->addWidget(copy_, 1);
  buttons->addSpacing(12);
  buttons->addWidget(pin_, 1);
  buttons->addSpacing(8);
  buttons->addWidget(delete_, 1);
  column->addLayout(buttons);

  // Copy runs at once, while Pin and Delete below wait for the next frame.
  connect(copy_, &QPushButton::clicked, this, [this] {
    if (actions_.copy) actions_.copy();
  });
  // which is a pointer to one of the Actions members. The QPointer lets the post-frame callback
  // skip the action if the panel was destroyed first, the member is checked for emptiness when the
  // callback runs, and scheduleFrame makes sure a frame comes so the callback fires.
  const auto afterFrame = [this](std::function<void()> ClipboardItemDetailsView::Actions::*which) {
    QPointer<ClipboardItemDetailsView> self(this);
    engine::Frame::instance().addPostFrameCallback([self, which] {
      if (self && (self->actions_.*which)) (self->actions_.*which)();
    });
    engine::Frame::instance().scheduleFrame();
  };
  connect(pin_, &QPushButton::clicked, this,
          [afterFrame] { afterFrame(&ClipboardItemDetailsView::Actions::togglePin); });
  connect(delete_, &QPushButton::clicked, this,
          [afterFrame] { afterFrame(&ClipboardItemDetailsView::Actions::remove); });

  if (deps_.settings) {
    // The source row and the ignored badge follow the settings; other changes leave the panel.
    shown_ = shownSettings(deps_.settings->state());
    settingsSub_ = deps_.settings->stream().listen([this](const SettingsState& state) {
      ShownSettings next = shownSettings(state);
      if (next.showSource == shown_.showSource &&
          sameSourceApps(next.excludedApps, shown_.excludedApps))
        return;
      shown_ = std::move(next);
      rebuild();
    });
  }
  // Every build function reads currentTheme at build time, so a theme change restyles the panel
  // and also rebuilds the body to pick up the new colours.
  followTheme(this, [this] {
    restyle();
    rebuild();
  });
}

void ClipboardItemDetailsView::restyle() {
  const auto& c = currentTheme().colors;
  setStyleSheet(QString("#itemDetails { background: %1; border-top-left-radius: 24px;"
                        " border-bottom-left-radius: 24px; }")
                    .arg(hex(c.tertiary)));
  // One template for all pills; %1 receives each button's background, text and border colours.
  const QString pill =
      "QPushButton { border-radius: 14px; padding: 4px 12px; min-height: 20px; %1 }";
  copy_->setStyleSheet(pill.arg(
      QString("background: %1; color: %2; border: none;").arg(hex(c.primary), hex(c.onPrimary))));
  pin_->setStyleSheet(pill.arg(QString("background: transparent; color: %1; border: 1px solid %2;")
                                   .arg(hex(c.onSurface), hex(c.outline))));
  delete_->setStyleSheet(
      pill.arg(QString("background: transparent; color: %1; border: 1px solid %2;")
                   .arg(hex(c.error), hex(c.errorContainer))));
}

// Cancelling the subscription stops the settings listener, which captures this, from running after
// destruction.
ClipboardItemDetailsView::~ClipboardItemDetailsView() { settingsSub_.cancel(); }

// With no settings value, the defaults apply: the source row is shown and no app is excluded.
ClipboardItemDetailsView::ShownSettings ClipboardItemDetailsView::shownSettings(
    const SettingsState& state) {
  const auto& value = state.settings.value();
  if (!value) return {};
  return {value->showSourceApp, value->excludedApps};
}

// The item is copied once into shared ownership; the shared overload avoids even that copy.
void ClipboardItemDetailsView::setItem(const ClipboardItem& item) {
  setItem(std::make_shared<const ClipboardItem>(item));
}

void ClipboardItemDetailsView::setItem(std::shared_ptr<const ClipboardItem> item) {
  if (!item) item = std::make_shared<const ClipboardItem>(ClipboardItem::emptyValue());
  // Compared before item_ is replaced. Only a different id triggers the scroll back; refreshing
  // the same item keeps the reader's position.
  const bool other = item->id != item_->id;
  item_ = std::move(item);
  rebuild();
  if (other && scroll_->verticalScrollBar()->value() > 0) {
    const int from = scroll_->verticalScrollBar()->value();
    QPointer<QScrollArea> area(scroll_);
    scrollAnimation_.start([area, from](double t) {
      // The value falls from from to 0 as t goes from 0 to 1; from 400 at t = 0.5 gives 200. The
      // QPointer skips steps once the scroll area is gone.
      if (area) area->verticalScrollBar()->setValue(int(from * (1 - t)));
    });
  }
}

void ClipboardItemDetailsView::rebuild() {
  // Starts code detection for the item; a result that arrives later comes back through the
  // notifier connected in the constructor and rebuilds the body again.
  ClipboardItemCodeExtension::detectLater(item_);
  const auto badge = ClipboardUiHelper::typeBadgeLabel(*item_);
  typeBadge_->setVisible(badge.has_value());
  if (badge) typeBadge_->setLabel(std::nullopt, *badge);
  pin_->setText(sentenceCase(item_->isPinned ? "Unpin" : "Pin"));
  pin_->setIcon(glyphIcon(item_->isPinned ? material_icons::kLocationOff : material_icons::kPushPin,
                          &ColorScheme::onSurface));

  // Spacing and stretch items have no widget and are freed with the layout item. Widgets are
  // hidden at once but freed later with deleteLater, not deleted while still on the call stack.
  while (QLayoutItem* child = body_->takeAt(0)) {
    if (QWidget* w = child->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete child;
  }
  QWidget* inner = scroll_->widget();
  body_->addWidget(sectionLabel("Preview", inner));
  body_->addSpacing(8);
  previewCard_ = buildPreview(inner);
  body_->addWidget(previewCard_);
  body_->addSpacing(24);
  body_->addWidget(sectionLabel("Information", inner));
  body_->addSpacing(8);
  info_ = buildInfo(inner);
  body_->addWidget(info_);
  body_->addStretch();
  // The height is set only after the card is in the layout, because previewHeight reads the live
  // window and viewport sizes.
  previewCard_->setFixedHeight(previewHeight());
}

QWidget* ClipboardItemDetailsView::buildPreview(QWidget* parent) {
  const auto& c = currentTheme().colors;
  auto* card = new QFrame(parent);
  card->setObjectName("previewCard");
  card->setStyleSheet(
      QString("#previewCard { background: %1; border-radius: 14px; }").arg(hex(c.surface)));
  auto* outer = new QVBoxLayout(card);
  outer->setContentsMargins(16, 16, 16, 16);
  auto* area = new QScrollArea(card);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // Panel and card padding, and room for the panel's scroll bar.
  const int contentWidth = kWidth - 48 - 32 - 16;

  // An image item without bytes does not enter the image branch; being no file, it falls through
  // to the text branches and, if not empty, shows its content as text.
  const bool isImageFile = item_->type == ClipboardItemType::file && item_->filePath &&
                           ClipboardImageCache::hasImage(*item_);
  if ((item_->type == ClipboardItemType::image && item_->imageBytes) || isImageFile) {
    auto* probe =
        new CachedClipboardImage(item_, std::nullopt, std::nullopt, content, contentWidth);
    column->addWidget(probe, 0, Qt::AlignLeft | Qt::AlignTop);
  } else if (item_->type == ClipboardItemType::file) {
    auto* l =
        onSurfaceLabel(QString::fromStdString(item_->filePath.value_or(item_->content)), content);
    l->setWordWrap(true);
    column->addWidget(l);
  } else if ((item_->type == ClipboardItemType::text || item_->type == ClipboardItemType::url) &&
             deps_.highlighter && ClipboardItemCodeExtension::isCode(*item_)) {
    // The highlighter gets only the bounded prefix, converted back to UTF-8, so highlighting cost
    // stays bounded like the plain preview.
    const QString text = boundedPreviewText(item_->content);
    column->addWidget(highlightedPreview(*deps_.highlighter, text.toStdString(),
                                         currentTheme().brightness == Brightness::dark, content));
  } else if (!item_->isEmpty()) {
    auto* l = onSurfaceLabel(boundedPreviewText(item_->content), content);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(l);
    // A URL keeps its text label and adds a link preview below it.
    if (item_->type == ClipboardItemType::url)
      column->addWidget(new LinkPreviewWidget(QString::fromStdString(item_->content),
                                              deps_.settings, deps_.links, content));
  }
  column->addStretch();
  // Kept for previewContent(); it points into the card that the next rebuild deletes.
  previewContent_ = content;
  area->setWidget(content);
  outer->addWidget(area);
  return card;
}

int ClipboardItemDetailsView::previewHeight() const {
  // Until the panel sits in its own window, 640 stands in for the window height.
  const int windowHeight = window() && window() != this ? window()->height() : 640;
  const int half = std::max(kMinPreviewHeight, windowHeight / 2);
  // A short window: the box gives way, so that information rows stay in view below it.
  const int viewport = scroll_->viewport()->height();
  if (viewport <= 0) return half;
  // Example: window 900 gives half 450; a 600-pixel viewport gives 600 - 280 = 320, so the card is
  // 320. A 300-pixel viewport gives max(88, 20) = 88. Before layout, when the viewport is 0, half
  // is used.
  return std::min(half, std::max(kMinPreviewHeight, viewport - kRoomForInformation));
}

void ClipboardItemDetailsView::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The card may not exist before the first rebuild, hence the check.
  if (previewCard_) previewCard_->setFixedHeight(previewHeight());
}

QWidget* ClipboardItemDetailsView::buildInfo(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  const auto& c = currentTheme().colors;

  // Settings are read fresh here rather than from shown_, so rows reflect the latest state even
  // when the listener skipped the rebuild.
  const ShownSettings shown =
      deps_.settings ? shownSettings(deps_.settings->state()) : ShownSettings{};
  const auto app = item_->sourceApp();
  if (shown.showSource && app && app->isValid()) {
    const auto& excluded = shown.excludedApps;
    auto* value = new QWidget();
    auto* row = new QHBoxLayout(value);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new QLabel(value);
    icon->setFixedSize(16, 16);
    // With no icon, or one that yields a null pixmap, the apps glyph takes its place.
    const QPixmap pix = app->icon ? appIconPixmap(*app->icon, 16) : QPixmap();
    if (!pix.isNull()) {
      icon->setPixmap(pix);
    } else {
      icon->setFont(material_icons::font(14));
      icon->setText(material_icons::glyph(material_icons::kApps));
    }
    row->addWidget(icon);
    row->addWidget(onSurfaceLabel(QString::fromStdString(app->name), value));
    // The red Ignored badge appears only when the item's app is in the current excluded list.
    if (item_->getIsSourceAppExcluded(excluded)) {
      row->addSpacing(12);
      QColor red = c.error;
      red.setAlphaF(0.75);
      row->addWidget(new ClipboardBadge(red, "Ignored", value));
    }
    row->addStretch();
    // The control reads its own ignored state at construction; a change to the excluded list
    // changes shown_ and rebuilds it with the new label.
    column->addWidget(infoRow(sentenceCase("Source"), material_icons::kApps, value,
                              new SourceAppPrivacyControl(*item_, deps_.settings), box));
  }

  auto* manage = new QToolButton();
  manage->setObjectName("manageRetention");
  manage->setText(sentenceCase("Manage Retention"));
  manage->setIcon(glyphIcon(material_icons::kSettings, &ColorScheme::onSurface));
  manage->setIconSize(QSize(14, 14));
  manage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  manage->setCursor(Qt::PointingHandCursor);
  QFont mf = AppTextStyle::bodySmall().font();
  mf.setUnderline(true);
  manage->setFont(mf);
  manage->setStyleSheet(QString("QToolButton { border: none; background: transparent; color: %1; }")
                            .arg(hex(c.onSurface)));
  // The selection is cleared before the history settings open.
  connect(manage, &QToolButton::clicked, this, [this] {
    if (deps_.detail) deps_.detail->clearSelection();
    if (deps_.openHistorySettings) deps_.openHistorySettings();
  });
  // The retention row is added for every item, whatever the settings.
  column->addWidget(infoRow(
      "Retention Days", material_icons::kSchedule,
      new RetentionWarningBadge(item_, RetentionDisplayMode::details, deps_.settings, deps_.clock),
      manage, box));

  // Reads as relative time, a middle dot, then the creation time, for example "5 minutes ago · …".
  const QString copied =
      QString::fromStdString(ClipboardItemHelper::timeAgo(*item_, deps_.clock->now())) + " · " +
      ClipboardUiHelper::userFacingCreatedAt(*item_);
  // Created without a parent; infoRow reparents it to the row.
  auto* copiedValue = onSurfaceLabel(copied, nullptr);
  copiedValue->setWordWrap(true);
  column->addWidget(
      infoRow(sentenceCase("Copied"), material_icons::kContentCopy, copiedValue, nullptr, box));
  column->addWidget(infoRow(
      sentenceCase("Size"), material_icons::kStorage,
      onSurfaceLabel(QString::fromStdString(item_->userFacingSize()), nullptr), nullptr, box));
  // Only text and URL items get a character count; the count is in UTF-16 units, matching the
  // length of the QString shown.
  if (item_->type == ClipboardItemType::text || item_->type == ClipboardItemType::url) {
    const auto chars = qulonglong(utf16Length(item_->content));
    column->addWidget(infoRow(sentenceCase("Characters"), material_icons::kTextFields,
                              onSurfaceLabel(QString::number(chars), nullptr), nullptr, box));
  }
  return box;
}

QStringList ClipboardItemDetailsView::infoLabels() const {
  QStringList out;
  if (!info_) return out;
  // Rows are created as direct children of the box in display order; searching direct children
  // only keeps frames nested inside a row out of the list.
  for (auto* row : info_->findChildren<QFrame*>("infoRow", Qt::FindDirectChildrenOnly))
    out << row->property("infoLabel").toString();
  return out;
}

SourceAppPrivacyControl::SourceAppPrivacyControl(const ClipboardItem& item,
                                                 std::shared_ptr<SettingsCubit> settings,
                                                 QWidget* parent)
    : QPushButton(parent), app_(item.sourceApp()), settings_(std::move(settings)) {
  setObjectName("sourceAppPrivacyControl");
  // Without settings the list is empty, so the app counts as tracked.
  const auto excluded = settings_ ? settings_->state().excludedApps() : std::vector<SourceApp>{};
  ignored_ = item.getIsSourceAppExcluded(excluded);
  const QString name = app_ ? QString::fromStdString(app_->name) : QString();
  const auto& texts = localizationsOf(this);
  setText(ignored_ ? texts.resumeTrackingApp(name) : texts.stopTrackingApp(name));
  const ThemeData& theme = currentTheme();
  const auto& c = theme.colors;
  // On-error is white in both themes: on the light panel the label takes the on-surface
  // colour, or it could not be seen.
  QColor fg = theme.brightness == Brightness::dark ? c.onError : c.onSurface;
  // The foreground is kept at 95% of its own alpha, a little fainter than the chosen colour.
  fg.setAlphaF(fg.alphaF() * 0.95);
  TextStyle style = AppTextStyle::bodySmall().withSize(11);
  style.weight = 500;
  setFont(style.font());
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QString("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                        " border-radius: 6px; padding: 4px 10px; %3 }")
                    .arg(hex(fg), hex(c.outline), cssFontRules(style)));
  // name is captured at construction, so the prompt keeps that app name while this button lives.
  connect(this, &QPushButton::clicked, this, [this, name] {
    const auto& texts = localizationsOf(this);
    // Any open snack bar is hidden first, so only one confirmation is on screen at a time.
    SnackBars::hideCurrent(this);
    SnackBar bar;
    bar.content =
        new SnackbarContent(std::nullopt, ignored_ ? texts.resumeTrackingAppConfirmation(name)
                                                   : texts.stopTrackingAppConfirmation(name));
    bar.duration = std::chrono::hours(24 * 365);  // until acted on or dismissed
    // Copies for the action, so Confirm still works if a rebuild deletes this button while the
    // snack bar is showing.
    auto settings = settings_;
    auto app = app_;
    bar.action = SnackBarAction{sentenceCase("Confirm"), [settings, app] {
                                  // The toggle runs without being awaited; its result appears in
                                  // the settings state that the side-effect listeners below watch.
                                  if (settings)
                                    foundation::detach(settings->toggleAppExclusion(app),
                                                       "Changing an application's tracking",
                                                       "SourceAppPrivacyControl");
                                }};
    SnackBars::show(this, std::move(bar));
  });
}

SideEffectList sourceAppPrivacyControlSideEffects(std::shared_ptr<SettingsCubit> settings,
                                                  std::shared_ptr<ClipboardDetailCubit> detail,
                                                  std::shared_ptr<foundation::Clock> clock) {
  using Listener = SafeBlocListener<SettingsCubit>;
  // react(true) handles exclusions and react(false) handles inclusions. A toast appears only for a
  // success that carries an app, but the selection is cleared on every reported change, failures
  // included.
  const auto react = [detail, clock](bool excluded) {
    return [detail, clock, excluded](QWidget* context, const SettingsState& s) {
      const auto& result = excluded ? s.excludeAppResult : s.includeAppResult;
      if (result.isSuccess() && result.value()) {
        const auto& texts = localizationsOf(context);
        const QString name = QString::fromStdString(result.value()->name);
        Toast toast;
        toast.title = excluded ? texts.appNoLongerTracked(name) : texts.trackingResumedForApp(name);
        toast.description = excluded ? texts.appNoLongerTrackedDescription(name)
                                     : texts.trackingResumedForAppDescription(name);
        toast.kind = ToastKind::success;
        toast.displayTime = std::chrono::seconds(10);
        ToastOverlay::show(context, toast, clock);
      }
      // The detail cubit comes from the locator when none was injected, resolved each time a
      // change is handled.
      auto holder = detail ? detail : foundation::getIt().get<ClipboardDetailCubit>();
      holder->clearSelection();
    };
  };
  // The settings cubit is resolved when each listener is created, from the argument or else the
  // locator.
  const auto holder = [settings] {
    return settings ? settings : foundation::getIt().get<SettingsCubit>();
  };
  return {
      [holder, react](QWidget* child) -> QWidget* {
        return new Listener(
            holder(),
            [](const SettingsState& a, const SettingsState& b) {
              // This listener fires only when the exclusion result differs from the previous
              // state's, so unrelated settings changes raise no toast.
              return !sameSourceAppResult(a.excludeAppResult, b.excludeAppResult);
            },
            react(true), child);
      },
      [holder, react](QWidget* child) -> QWidget* {
        return new Listener(
            holder(),
            [](const SettingsState& a, const SettingsState& b) {
              // The same rule for the inclusion result, which drives the resumed-tracking toast.
              return !sameSourceAppResult(a.includeAppResult, b.includeAppResult);
            },
            react(false), child);
      },
  };
}

}  // namespace corvane
