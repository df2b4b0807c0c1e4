#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/window_overlay_card.h"
#include "foundation/async/clock.h"

namespace corvane {

// The default kind is a plain notice (an information glyph in the primary colour).
enum class ToastKind { info, success, error };

// A short notice above the window's content.
struct Toast {
  QString title;
  std::optional<QString> description;
  ToastKind kind = ToastKind::success;
  foundation::Duration displayTime = std::chrono::seconds(4);
  // The description's text role, and whether it is in the primary colour.
  TextRole descriptionRole = TextRole::bodySmall;
  bool primaryDescription = false;
  // The countdown stands still while the pointer is over the toast.
  bool pauseOnHover = false;
};

class ToastView : public WindowOverlayCard {
  Q_OBJECT
 public:
  ToastView(QWidget* window, const Toast& toast, std::shared_ptr<foundation::Clock> clock);
  ~ToastView() override;
  ToastKind kind() const { return kind_; }
  QString description() const;
  // Whether the countdown stands still (the pointer is over a toast that pauses).
  bool isPaused() const { return paused_; }
  void dismiss();

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void startCountdown(foundation::Duration left);

  ToastKind kind_;
  bool pauseOnHover_;
  std::shared_ptr<foundation::Clock> clock_;
  foundation::TimerHandle timer_;
  foundation::DateTime deadline_;
  foundation::Duration left_{};
  bool paused_ = false;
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
