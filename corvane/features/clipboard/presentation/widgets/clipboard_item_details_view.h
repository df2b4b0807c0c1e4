#pragma once

#include <QFrame>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string_view>

#include "corvane/core/widgets/clock_animation.h"
#include "corvane/core/widgets/side_effect_listener.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/presentation/pages/history_screen_deps.h"
#include "foundation/stream/subscription.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace corvane {

class ClipboardBadge;
struct SettingsState;

// The largest part of a text the preview shows: a bounded prefix, then at most 500 lines, so a
// text of many megabytes costs the same as a short one (copy and paste still use all of it).
inline constexpr std::size_t kPreviewPrefixBytes = 64 * 1024;
inline constexpr int kPreviewMaxLines = 500;
QString boundedPreviewText(const std::string& content);
// The text's length in UTF-16 code units, as its QString would have it (a malformed byte is one
// U+FFFD), counted without converting it.
std::size_t utf16Length(std::string_view text);

// The side panel of the selected item: type, preview, information (source with its tracking
// control, retention, copied, size, characters) and Copy / Pin / Delete.
class ClipboardItemDetailsView : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 380;
  // The preview box is half the window high, less in a window too short to show the first
  // information rows below it (kRoomForInformation: the two section titles and two rows).
  static constexpr int kMinPreviewHeight = 88;
  static constexpr int kRoomForInformation = 280;

  struct Actions {
    std::function<void()> close, copy, remove, togglePin;
  };

  ClipboardItemDetailsView(HistoryScreenDeps deps, Actions actions, QWidget* parent = nullptr);
  ~ClipboardItemDetailsView() override;

  // Shows the item; another item's id scrolls back to the top. Held shared, as its parts are:
  // a large image is not copied into the panel's views.
  void setItem(const ClipboardItem& item);
  void setItem(std::shared_ptr<const ClipboardItem> item);
  const ClipboardItem& item() const { return *item_; }

  // The information rows' labels as shown, in order (tests).
  QStringList infoLabels() const;
  QPushButton* pinButton() const { return pin_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* deleteButton() const { return delete_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The bar over the scrolling area, shown only while it scrolls.
  QScrollBar* scrollBar() const { return scrollBar_; }
  QWidget* previewContent() const { return previewContent_; }

 protected:
  // The preview card's height follows the window's (previewHeight).
  void resizeEvent(QResizeEvent* event) override;

 private:
  int previewHeight() const;
  // What of the settings the panel itself shows: the source row, its ignored badge and tracking
  // button (its children follow their own settings).
  struct ShownSettings {
    bool showSource = true;
    std::vector<SourceApp> excludedApps;
  };
  static ShownSettings shownSettings(const SettingsState& state);

  // The panel's and the buttons' colours from the current theme.
  void restyle();
  void rebuild();
  QWidget* buildPreview(QWidget* parent);
  QWidget* buildInfo(QWidget* parent);

  HistoryScreenDeps deps_;
  Actions actions_;
  std::shared_ptr<const ClipboardItem> item_ =
      std::make_shared<const ClipboardItem>(ClipboardItem::empty());
  ClipboardBadge* typeBadge_;
  QScrollArea* scroll_;
  QScrollBar* scrollBar_;
  QVBoxLayout* body_;
  QWidget* previewContent_ = nullptr;
  QWidget* info_ = nullptr;
  QWidget* previewCard_ = nullptr;
  QPushButton* copy_;
  QPushButton* pin_;
  QPushButton* delete_;
  ClockAnimation scrollAnimation_;
  ShownSettings shown_;
  foundation::Subscription settingsSub_;
};

// The Stop tracking / Resume tracking button of the source row: asks in a snack bar, and
// Confirm changes the application's tracking.
class SourceAppPrivacyControl : public QPushButton {
  Q_OBJECT
 public:
  SourceAppPrivacyControl(const ClipboardItem& item, std::shared_ptr<SettingsCubit> settings,
                          QWidget* parent = nullptr);
  bool ignored() const { return ignored_; }

 private:
  std::optional<SourceApp> app_;  // the item's
  std::shared_ptr<SettingsCubit> settings_;
  bool ignored_;
};

// The listeners that confirm a change of tracking with a 10 s toast and close the details
// (clearSelection) whatever the outcome; absent holders are taken from the locator.
SideEffectList sourceAppPrivacyControlSideEffects(
    std::shared_ptr<SettingsCubit> settings = nullptr,
    std::shared_ptr<ClipboardDetailCubit> detail = nullptr,
    std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

}  // namespace corvane
