#pragma once

#include <QMenu>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corvane/core/platform/source_app/source_app.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

namespace corvane {

enum class ClipboardMenuAction {
  pasteToApp,
  appendToClipboard,
  openLink,
  copyPath,
  edit,
  togglePin,
  deleteItem,
  clearHistory,
  share,
};

// "ClipboardMenuAction.pasteToApp" and so on.
std::string toString(ClipboardMenuAction action);

struct ClipboardMenuEntry {
  ClipboardMenuAction action;
  std::variant<char16_t, SourceApp> icon;  // a glyph, or the application whose icon is shown
  QString label;
};

// The entries for an item, in their groups: primary, organisation, destructive (the divider
// goes before the destructive group). pasteLabel makes the paste entry's label from the
// application's name.
std::vector<ClipboardMenuEntry> buildMenuEntries(
    const ClipboardItem& item, const std::optional<SourceApp>& lastActiveApp,
    const std::function<QString(const QString&)>& pasteLabel);

// The item's pop-up menu: 320 px wide, each entry its label on the left and its icon on the
// right. chosen runs after the menu closed, on the next frame.
class ClipboardContextMenu : public QMenu {
  Q_OBJECT
 public:
  static constexpr int kWidth = 320;

  ClipboardContextMenu(const std::vector<ClipboardMenuEntry>& entries,
                       std::function<void(ClipboardMenuAction)> chosen, QWidget* parent = nullptr);

  // Where a menu of this size opens at the pointer: moved left or up to stay in the window.
  static QPoint placement(const QPoint& pointer, const QSize& menu, const QRect& window);

  // The action of each entry row, in order (for tests).
  std::vector<ClipboardMenuAction> actionsShown() const;
  // Chooses an entry as a click would.
  void choose(ClipboardMenuAction action);

 private:
  std::vector<std::pair<QAction*, ClipboardMenuAction>> rows_;
  std::function<void(ClipboardMenuAction)> chosen_;
};

}  // namespace corvane
