/*
 * Builds the item's pop-up menu. buildMenuEntries chooses the entries from the item's type, its
 * pin state and the last active application. The constructor styles the menu and turns each entry
 * into a custom row widget, with a divider before Delete. placement keeps the menu inside the
 * window. choose closes the menu and passes the action on after the next frame.
 */
#include "corvane/features/clipboard/presentation/widgets/clipboard_context_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWidgetAction>

#include "corvane/core/platform/source_app/source_app_helper.h"
#include "corvane/core/theme/color_ext.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"
#include "engine/frame/frame.h"

namespace corvane {

namespace {

QWidget* entryRow(const ClipboardMenuEntry& entry, QWidget* parent) {
  auto* row = new QWidget(parent);
  // The "menuEntry" name matches the stylesheet's hover rule; WA_Hover makes the row track hover
  // so that rule can apply.
  row->setObjectName("menuEntry");
  row->setAttribute(Qt::WA_Hover);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 8, 12, 8);
  auto* label = new QLabel(entry.label, row);
  setTextRole(label, TextRole::bodyMedium);
  layout->addWidget(label, 1);
  auto* icon = new QLabel(row);
  icon->setFixedSize(24, 24);
  icon->setAlignment(Qt::AlignCenter);
  // An application icon falls back to the generic apps glyph when the app has no icon or its
  // pixmap comes back null.
  if (const auto* glyph = std::get_if<char16_t>(&entry.icon)) {
    QFont f = material_icons::font(20);
    icon->setFont(f);
    icon->setText(QString(QChar(*glyph)));
  } else {
    const auto& app = std::get<SourceApp>(entry.icon);
    const QPixmap pix = app.icon ? appIconPixmap(*app.icon, 24) : QPixmap();
    if (!pix.isNull()) {
      icon->setPixmap(pix);
    } else {
      icon->setFont(material_icons::font(20));
      icon->setText(QString(QChar(material_icons::kApps)));
    }
  }
  layout->addWidget(icon);
  return row;
}

}  // namespace

std::string toString(ClipboardMenuAction action) {
  // The names are indexed by int(action), so their order must match the enum's declaration order.
  static const char* const names[] = {
      "pasteToApp", "appendToClipboard", "openLink",     "copyPath", "edit",
      "togglePin",  "deleteItem",        "clearHistory", "share"};
  return std::string("ClipboardMenuAction.") + names[int(action)];
}

std::vector<ClipboardMenuEntry> buildMenuEntries(
    const ClipboardItem& item, const std::optional<SourceApp>& lastActiveApp,
    const std::function<QString(const QString&)>& pasteLabel) {
  using A = ClipboardMenuAction;
  std::vector<ClipboardMenuEntry> out;
  // The paste entry appears only for a valid last active application, and that application also
  // supplies its icon.
  if (lastActiveApp && lastActiveApp->isValid())
    out.push_back(
        {A::pasteToApp, *lastActiveApp, pasteLabel(QString::fromStdString(lastActiveApp->name))});
  out.push_back(
      {A::appendToClipboard, material_icons::kContentCopy, sentenceCase("Append to Clipboard")});
  // Type rules: links get "Open link", and files get "Copy path". Images and files get no "Edit",
  // and unknown items get no "Share".
  if (item.type == ClipboardItemType::url)
    out.push_back({A::openLink, material_icons::kOpenInNew, sentenceCase("Open link")});
  if (item.type == ClipboardItemType::file)
    out.push_back({A::copyPath, material_icons::kFolder, sentenceCase("Copy path")});
  if (item.type != ClipboardItemType::image && item.type != ClipboardItemType::file)
    out.push_back({A::edit, material_icons::kEdit, sentenceCase("Edit")});
  if (item.type != ClipboardItemType::unknown)
    out.push_back({A::share, material_icons::kShare, sentenceCase("Share")});
  if (item.isPinned)
    out.push_back({A::togglePin, material_icons::kLocationOff, sentenceCase("Unpin")});
  else
    out.push_back({A::togglePin, material_icons::kPushPin, sentenceCase("Pin")});
  // Delete and Clear always come last; the constructor puts the divider before Delete.
  out.push_back({A::deleteItem, material_icons::kDelete, sentenceCase("Delete")});
  out.push_back(
      {A::clearHistory, material_icons::kClearAll, sentenceCase("Clear Clipboard History")});
  return out;
}

ClipboardContextMenu::ClipboardContextMenu(const std::vector<ClipboardMenuEntry>& entries,
                                           std::function<void(ClipboardMenuAction)> chosen,
                                           QWidget* parent)
    : QMenu(parent), chosen_(std::move(chosen)) {
  setFixedWidth(kWidth);
  setObjectName("clipboardContextMenu");
  // The arg calls fill %1 and %2, then %3 with the radius, then %4 and %5, in numeric order,
  // wherever they appear in the text.
  const ThemeData& theme = currentTheme();
  // The outline colour is nearly the menu's own in the dark theme: the divider takes the
  // stronger outline variant.
  setStyleSheet(QString("QMenu#clipboardContextMenu { background: %1; border: 1px solid %2;"
                        " border-radius: %3px; padding: 12px 0; }"
                        "QMenu#clipboardContextMenu::separator { height: 1px; background: %5;"
                        " margin: 8px 0; }"
                        "#menuEntry:hover { background: %4; }")
                    .arg(theme.popupMenu.background.name(QColor::HexArgb),
                         theme.colors.outline.name(QColor::HexArgb))
                    .arg(theme.popupMenu.radius)
                    .arg(theme.colors.tertiary.name(QColor::HexArgb),
                         withOpacity(theme.colors.outlineVariant, 0.5).name(QColor::HexArgb)));
  for (const auto& entry : entries) {
    if (entry.action == ClipboardMenuAction::deleteItem) addSeparator();
    auto* action = new QWidgetAction(this);
    // Each row is parented to the menu. setText also gives the action the label, even though the
    // row widget is what is drawn.
    action->setDefaultWidget(entryRow(entry, this));
    action->setText(entry.label);
    addAction(action);
    // rows_ keeps the entry order for actionsShown.
    rows_.emplace_back(action, entry.action);
    connect(action, &QAction::triggered, this, [this, a = entry.action] { choose(a); });
  }
}

QPoint ClipboardContextMenu::placement(const QPoint& pointer, const QSize& menu,
                                       const QRect& window) {
  QPoint at = pointer;
  // QRect::right() is the last pixel inside the rect, hence +1. With right 799, a pointer x of 600
  // and a menu width of 320, 920 > 800, so x becomes 480.
  if (at.x() + menu.width() > window.right() + 1) at.setX(window.right() + 1 - menu.width());
  if (at.y() + menu.height() > window.bottom() + 1) at.setY(window.bottom() + 1 - menu.height());
  // Clamping last pins a menu larger than the window to the window's top-left corner.
  at.setX(std::max(at.x(), window.left()));
  at.setY(std::max(at.y(), window.top()));
  return at;
}

std::vector<ClipboardMenuAction> ClipboardContextMenu::actionsShown() const {
  std::vector<ClipboardMenuAction> out;
  for (const auto& [action, a] : rows_) out.push_back(a);
  return out;
}

void ClipboardContextMenu::choose(ClipboardMenuAction action) {
  close();
  // The callback is copied so that the post-frame lambda does not depend on the menu still
  // existing; an empty callback is skipped.
  auto chosen = chosen_;
  engine::Frame::instance().addPostFrameCallback([chosen, action] {
    if (chosen) chosen(action);
  });
}

}  // namespace corvane
