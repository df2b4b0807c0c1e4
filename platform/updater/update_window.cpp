/*
 * Builds the update window's message, a hidden failure line and its buttons, and carries out
 * Download. The page goes to the PageOpener on a detached coroutine that watches the window
 * through a QPointer. It closes the window on success, and otherwise shows the failure and lets
 * the user try again.
 */
#include "platform/updater/update_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/async/detach.h"

namespace platform {

UpdateWindow::UpdateWindow(const QString& message, QUrl downloadPage, PageOpener openPage)
    : downloadPage_(std::move(downloadPage)), openPage_(std::move(openPage)) {
  // Closing deletes the window, which clears the QPointer that FeedUpdateFramework keeps to it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Software Update");
  setObjectName("updateWindow");
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(message, this);
  message_->setWordWrap(true);
  layout->addWidget(message_);
  failure_ = new QLabel(this);
  failure_->setObjectName("openFailure");
  failure_->setWordWrap(true);
  failure_->hide();
  layout->addWidget(failure_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  if (downloadPage_.isValid()) {
    download_ = new QPushButton("Download", this);
    download_->setObjectName("downloadButton");
    connect(download_, &QPushButton::clicked, this, [this]() { download(); });
    buttons->addWidget(download_);
  }
  auto* close = new QPushButton(download_ ? "Later" : "OK", this);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  setMinimumWidth(320);
}

void UpdateWindow::placeOver(QWidget* over) {
  // Made a dialog child of `over`, so it stays above that window.
  if (over) setParent(over, Qt::Dialog);
  adjustSize();
  QRect area;
  if (over) {
    area = over->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
    area = screen->availableGeometry();
  } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
    area = primary->availableGeometry();
  }
  // Centres by moving the top-left corner: over a 1920×1080 area, whose centre QRect gives as
  // (959, 539), a 320×100 window moves to (799, 489).
  if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

QString UpdateWindow::message() const { return message_->text(); }

bool UpdateWindow::offersDownload() const { return download_ != nullptr; }

QString UpdateWindow::failure() const { return failure_->text(); }

void UpdateWindow::download() {
  if (!openPage_ || !downloadPage_.isValid()) {
    close();
    return;
  }
  // Disabled while the page opens, so a second click cannot start a second opening.
  download_->setEnabled(false);
  foundation::detach(openPage(QPointer<UpdateWindow>(this)), "Opening the download page",
                     "UpdateWindow");
}

// Static and given a QPointer: the window may be closed and deleted while the opener runs, and the
// check after the wait sees that.
QCoro::Task<void> UpdateWindow::openPage(QPointer<UpdateWindow> window) {
  bool opened = false;
  try {
    auto opening = window->openPage_(window->downloadPage_);
    opened = co_await std::move(opening);
  } catch (...) {
    opened = false;
  }
  if (!window) co_return;
  if (opened) {
    window->close();
    co_return;
  }
  window->failure_->setText("Could not open link " + window->downloadPage_.toString());
  window->failure_->show();
  // Enabled again so the user can retry.
  window->download_->setEnabled(true);
}

}  // namespace platform
