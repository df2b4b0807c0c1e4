#include <gtest/gtest.h>
#include <QApplication>

#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"

// One QApplication for every test of a program; offscreen unless a test
// program sets its own platform.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (qEnvironmentVariableIsEmpty("TARVOLT_TEST_LOG")) foundation::setStderrLogging(false);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // What the last test left queued runs, then, as when exec() returns, the
  // objects left to deleteLater go: the leak check at exit sees only real leaks.
  foundation::flushEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}
