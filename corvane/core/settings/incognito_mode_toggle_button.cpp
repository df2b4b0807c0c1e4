/*
 * A push button whose label and icon follow the settings cubit's trackingPaused flag. It renders
 * the current state when constructed and re-renders on each stream update that flips the flag.
 * Pressing while paused ends the private session at once. Otherwise it opens a window-modal dialog
 * offering three session lengths, each of which starts a session through the cubit.
 */
#include "corvane/core/settings/incognito_mode_toggle_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/glyph_icon.h"
#include "corvane/core/widgets/settings_icons.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"

namespace corvane {

// A null cubit falls back to the one registered in the service locator.
IncognitoModeToggleButton::IncognitoModeToggleButton(std::shared_ptr<SettingsCubit> cubit,
                                                     QWidget* parent)
    : QPushButton(parent),
      cubit_(cubit ? std::move(cubit) : foundation::getIt().get<SettingsCubit>()) {
  refresh(cubit_->state().trackingPaused());
  // The listener captures this; the destructor cancels the subscription so no update reaches a
  // destroyed button.
  subscription_ = cubit_->stream().listen([this](const SettingsState& state) {
    if (state.trackingPaused() != paused_) refresh(state.trackingPaused());
  });
  connect(this, &QPushButton::clicked, this, [this] { onPressed(); });
}

IncognitoModeToggleButton::~IncognitoModeToggleButton() { subscription_.cancel(); }

void IncognitoModeToggleButton::refresh(bool paused) {
  paused_ = paused;
  setText(paused ? QStringLiteral("Resume tracking") : QStringLiteral("Pause tracking"));
  setIcon(
      glyphIcon(paused ? settings_icons::kPlay : settings_icons::kPause, &ColorScheme::onSurface));
}

void IncognitoModeToggleButton::onPressed() {
  // This is fire-and-forget: the label flips only when the cubit's stream reports the new flag,
  // not here.
  if (paused_)
    foundation::detach(cubit_->updateIncognitoMode(false), "Ending the private session",
                       "IgnoredApps");
  else
    showPrivateSessionDialog();
}

void IncognitoModeToggleButton::showPrivateSessionDialog() {
  // Parented to the top-level window and deleted on close; dialog_ is a QPointer, so it reads null
  // once the dialog is gone.
  auto* dialog = new QDialog(window());
  dialog_ = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Start private session"));
  dialog->setMinimumWidth(kDialogMinWidth);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  auto* title = new QLabel(QStringLiteral("Start private session"), dialog);
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);
  const struct {
    const char* label;
    PrivateSessionChoice choice;
  } kChoices[] = {{"15 minutes", PrivateSessionChoice::fifteenMinutes},
                  {"1 hour", PrivateSessionChoice::oneHour},
                  {"Until disabled", PrivateSessionChoice::untilDisabled}};
  // Each row captures its own copy of the shared pointer, so a choice reaches the cubit without
  // going through this button.
  auto cubit = cubit_;
  for (const auto& c : kChoices) {
    auto* rowButton = new QPushButton(QString::fromLatin1(c.label), dialog);
    setThemeRole(rowButton, "textButton");
    rowButton->setStyleSheet(QStringLiteral("text-align: left;"));
    column->addWidget(rowButton);
    // The session length handed to startPrivateSession; an empty value there means a session with
    // no end time.
    const std::optional<int> minutes = privateSessionMinutes(c.choice);
    connect(rowButton, &QPushButton::clicked, dialog, [dialog, cubit, minutes] {
      // Closes the dialog first; with WA_DeleteOnClose its deletion is deferred, and the lambda's
      // captured copies remain usable.
      dialog->accept();
      foundation::detach(cubit->startPrivateSession(minutes), "Starting a private session",
                         "IgnoredApps");
    });
  }
  auto* actions = new QHBoxLayout();
  actions->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  setThemeRole(cancel, "textButton");
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  actions->addWidget(cancel);
  column->addLayout(actions);
  // open() shows the dialog window-modal and returns at once.
  dialog->open();
}

}  // namespace corvane
