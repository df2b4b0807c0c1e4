#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace platform {

// The small window of the update check: its message, and for a newer version a button that
// opens the download page. Deletes itself when closed.
class UpdateWindow : public QWidget {
  Q_OBJECT
 public:
  // Whether the desktop could open the page.
  using PageOpener = std::function<QCoro::Task<bool>(QUrl)>;

  UpdateWindow(const QString& message, QUrl downloadPage, PageOpener openPage);

  // Centres the window over `over` and keeps it above it (a window that stays on top would
  // hide it otherwise); without one, centres it on the screen under the pointer.
  void placeOver(QWidget* over);

  QString message() const;
  bool offersDownload() const;
  // What the download button does: opens the page and closes the window; a page the
  // desktop could not open is said in the window, which stays.
  void download();
  // "Could not open link <page>" after a failed download; empty before.
  QString failure() const;

 private:
  static QCoro::Task<void> openPage(QPointer<UpdateWindow> window);

  QLabel* message_ = nullptr;
  QLabel* failure_ = nullptr;
  QPushButton* download_ = nullptr;
  QUrl downloadPage_;
  PageOpener openPage_;
};

}  // namespace platform
