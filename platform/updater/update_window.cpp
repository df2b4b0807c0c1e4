#include "platform/updater/update_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

UpdateWindow::UpdateWindow(const QString& message, QUrl downloadPage,
                           std::function<void(QUrl)> openPage)
    : downloadPage_(std::move(downloadPage)), openPage_(std::move(openPage)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Software Update");
  setObjectName("updateWindow");
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(message, this);
  message_->setWordWrap(true);
  layout->addWidget(message_);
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

QString UpdateWindow::message() const { return message_->text(); }

bool UpdateWindow::offersDownload() const { return download_ != nullptr; }

void UpdateWindow::download() {
  if (openPage_ && downloadPage_.isValid()) openPage_(downloadPage_);
  close();
}

}  // namespace platform
