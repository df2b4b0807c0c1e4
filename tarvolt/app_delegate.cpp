#include "tarvolt/app_delegate.h"

#include <QApplication>

namespace tarvolt {

// Applies the delegate's rule at once: closing the last window leaves the process running.
AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
  QApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

}  // namespace tarvolt
