/*
 * Shows a share window for text or files and completes once the user closes it. Each call builds a
 * new window, shows and raises it, awaits its finished signal, then schedules its deletion.
 */
#include "platform/share/qt_share_sheet.h"

#include <qcoro/qcorosignal.h>
#include <QPointer>

#include "platform/share/share_window.h"

namespace platform {

namespace {

QCoro::Task<void> runUntilClosed(ShareWindow* window) {
  // The window may be deleted while awaited; the guard then turns null and deleteLater is skipped.
  QPointer<ShareWindow> guard(window);
  window->show();
  window->raise();
  window->activateWindow();
  auto closed = qCoro(window, &QDialog::finished);
  co_await std::move(closed);
  if (guard) guard->deleteLater();
}

}  // namespace

QtShareSheet::QtShareSheet(std::shared_ptr<ProgramLauncher> launcher)
    : launcher_(std::move(launcher)) {}

QCoro::Task<void> QtShareSheet::shareText(std::string text) {
  auto closed = runUntilClosed(new ShareWindow(std::move(text), launcher_));
  co_await std::move(closed);
}

QCoro::Task<void> QtShareSheet::shareFiles(std::vector<std::string> paths) {
  auto closed = runUntilClosed(new ShareWindow(std::move(paths), launcher_));
  co_await std::move(closed);
}

}  // namespace platform
