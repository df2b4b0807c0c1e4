#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/e2e/x_session.h"

// Each test program (one per test under ctest) runs on a display of its own.
int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  if (listing) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
  }
  QTemporaryDir home;
  // Home, desktop entries, the runtime and temporary folders and openbox's
  // settings stay private to the run: no two tests share a file there.
  for (const char* dir : {"data", "config", "runtime", "cache", "tmp"})
    QDir(home.path()).mkpath(dir);
  setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  setenv("TMPDIR", (home.path() + "/tmp").toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
  setenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit().constData(), 1);
  setenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toLocal8Bit().constData(), 1);
  chmod((home.path() + "/runtime").toLocal8Bit().constData(), 0700);
  std::string error;
  auto session = e2e::XSession::start(error);
  if (!session) {
    std::fprintf(stderr, "e2e: %s\n", error.c_str());
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Nothing here draws with OpenGL. Mesa's software driver, loaded with Qt's GLX integration,
  // leaves a buffer at exit on some CPUs and is unloaded before the leak check could name it.
  setenv("QT_XCB_GL_INTEGRATION", "none", 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (qEnvironmentVariableIsEmpty("TARVOLT_TEST_LOG")) foundation::setStderrLogging(false);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
    // What the last test left queued runs, then, as when exec() returns, the
    // objects left to deleteLater go: the leak check at exit sees only real leaks.
    foundation::flushEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return result;
}
