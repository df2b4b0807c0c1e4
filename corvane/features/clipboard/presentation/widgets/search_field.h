#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "corvane/core/utils/debouncer.h"
#include "corvane/core/widgets/clock_animation.h"
#include "corvane/features/clipboard/domain/entities/clipboard_enums.h"
#include "foundation/stream/subscription.h"

class QMenu;

namespace corvane {

class SearchCubit;

// The history's search box: searches 300 ms after the last keystroke; the cross clears the
// query (the type filter stays). Leaving search mode with nothing typed or filtered empties it.
class SearchField : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDelayMs = 300;

  SearchField(std::shared_ptr<SearchCubit> search, std::shared_ptr<foundation::Clock> clock,
              QWidget* parent = nullptr);
  ~SearchField() override;

  QLineEdit* editor() const { return edit_; }
  QToolButton* clearButton() const { return clear_; }

 private:
  std::shared_ptr<SearchCubit> search_;
  Debouncer debouncer_;
  QLineEdit* edit_;
  QToolButton* clear_;
  foundation::Subscription sub_;
  bool searchMode_ = false;
};

// The type menu beside the search box: All types, Text, Link, Image, File; the current choice
// carries a check mark. The menu fades in.
class ClipboardItemTypeFilter : public QToolButton {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kFadeDuration = std::chrono::milliseconds(100);

  ClipboardItemTypeFilter(std::shared_ptr<SearchCubit> search,
                          std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                          QWidget* parent = nullptr);

  static const std::vector<ClipboardItemType>& choices();
  // Builds the menu as it opens (for tests: the menu that would open now).
  QMenu* buildMenu();
  // Opens the menu below the button, as a click does; it closes itself.
  QMenu* openMenu();

 private:
  std::shared_ptr<SearchCubit> search_;
  ClockAnimation fade_;
};

}  // namespace corvane
