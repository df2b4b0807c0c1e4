#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace platform {

// The small window of the update check: its message, and for a newer version a button that
// opens the download page. Deletes itself when closed.
class UpdateWindow : public QWidget {
  Q_OBJECT
 public:
  UpdateWindow(const QString& message, QUrl downloadPage, std::function<void(QUrl)> openPage);

  QString message() const;
  bool offersDownload() const;
  // What the download button does: opens the page and closes the window.
  void download();

 private:
  QLabel* message_ = nullptr;
  QPushButton* download_ = nullptr;
  QUrl downloadPage_;
  std::function<void(QUrl)> openPage_;
};

}  // namespace platform
