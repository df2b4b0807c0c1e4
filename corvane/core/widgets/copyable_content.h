#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "foundation/async/clock.h"

class QToolButton;

namespace corvane {

// A value the user can copy: an optional copy button, then the content. A
// tap puts the value on the clipboard (where the watcher makes it a history
// item too) and confirms it in a snack bar for 2 seconds.
class CopyableContent : public QWidget {
 public:
  using CopyText = std::function<void(const QString&)>;

  CopyableContent(QString label, QString value, bool showCopyButton, QWidget* child,
                  QWidget* parent = nullptr, CopyText copyText = {},
                  std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  QToolButton* copyButton() const { return button_; }
  static constexpr foundation::Duration kConfirmation = std::chrono::seconds(2);

 private:
  void copy();

  QString label_, value_;
  CopyText copyText_;
  std::shared_ptr<foundation::Clock> clock_;
  QToolButton* button_ = nullptr;
};

}  // namespace corvane
