/*
 * Maps each of Qt's screens to a Display from its name, available geometry and device pixel ratio.
 */
#include "platform/screen/qt_screen_retriever.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "foundation/errors/exception.h"

namespace platform {

namespace {

Display displayOf(const QScreen* screen) {
  // The available geometry leaves out panels and docks the desktop reserves.
  const QRect frame = screen->availableGeometry();
  return Display{screen->name().toStdString(), QPointF(frame.topLeft()), QSizeF(frame.size()),
                 screen->devicePixelRatio()};
}

}  // namespace

QCoro::Task<std::vector<Display>> QtScreenRetriever::getAllDisplays() {
  std::vector<Display> out;
  const auto screens = QGuiApplication::screens();
  for (const QScreen* screen : screens) out.push_back(displayOf(screen));
  co_return out;
}

QCoro::Task<QPointF> QtScreenRetriever::getCursorScreenPoint() {
  co_return QPointF(QCursor::pos());
}

QCoro::Task<Display> QtScreenRetriever::getPrimaryDisplay() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screens Qt may report no primary screen; this throws rather than building a Display.
  if (!screen) throw foundation::Exception("No primary display");
  co_return displayOf(screen);
}

}  // namespace platform
