#include <QApplication>

#include "tarvolt/app_delegate.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarvolt");
  tarvolt::AppDelegate delegate;
  return QApplication::exec();
}
