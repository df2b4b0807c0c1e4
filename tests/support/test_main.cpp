#include <QApplication>
#include <gtest/gtest.h>

#include "foundation/log/log.h"

// Qt keeps process-lifetime allocations that the leak checker would report
// at exit; memory errors are still caught.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

// One QApplication for every test of a program; offscreen unless a test
// program sets its own platform.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (qEnvironmentVariableIsEmpty("TARVOLT_TEST_LOG")) foundation::setStderrLogging(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
