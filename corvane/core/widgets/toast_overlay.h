#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "corvane/core/widgets/window_overlay_card.h"
#include "foundation/async/clock.h"

namespace corvane {

enum class ToastKind { success, error };

// A short notice above the window's content.
struct Toast {
  QString title;
  std::optional<QString> description;
  ToastKind kind = ToastKind::success;
  foundation::Duration displayTime = std::chrono::seconds(4);
};

class ToastView : public WindowOverlayCard {
  Q_OBJECT
 public:
  ToastView(QWidget* window, const Toast& toast, std::shared_ptr<foundation::Clock> clock);
  ~ToastView() override;
  ToastKind kind() const { return kind_; }
  void dismiss();

 private:
  ToastKind kind_;
  foundation::TimerHandle timer_;
};

// The toasts of a window: shown at its top right, newest below the older
// ones, each gone after its display time (or when clicked).
class ToastOverlay {
 public:
  static QPointer<ToastView> show(
      QWidget* context, const Toast& toast,
      std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  // The shown toasts of the context's window, oldest first.
  static std::vector<ToastView*> shown(QWidget* context);
  static constexpr int kGap = 8;
};

}  // namespace corvane
