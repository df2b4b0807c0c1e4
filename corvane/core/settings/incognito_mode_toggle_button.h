#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "foundation/stream/subscription.h"

namespace corvane {

class SettingsCubit;

// Pause Tracking / Resume Tracking: ends a private session, or offers one.
class IncognitoModeToggleButton : public QPushButton {
  Q_OBJECT
 public:
  // The dialog's least width: its title, also in a window manager's title bar.
  static constexpr int kDialogMinWidth = 360;

  explicit IncognitoModeToggleButton(std::shared_ptr<SettingsCubit> cubit = nullptr,
                                     QWidget* parent = nullptr);
  ~IncognitoModeToggleButton() override;
  bool showsPaused() const { return paused_; }
  // The private-session dialog while it is open.
  QDialog* dialog() const { return dialog_; }

 private:
  void refresh(bool paused);
  void onPressed();
  void showPrivateSessionDialog();

  std::shared_ptr<SettingsCubit> cubit_;
  bool paused_ = false;
  QPointer<QDialog> dialog_;
  foundation::Subscription subscription_;
};

}  // namespace corvane
