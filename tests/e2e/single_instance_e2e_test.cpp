#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/e2e/e2e_support.h"

TEST(SingleInstanceE2e, ASecondLaunchHandsItsLinkToTheFirstAndEnds) {
  QTemporaryDir logs;
  const QString firstLog = logs.filePath("first.log");
  const QString secondLog = logs.filePath("second.log");
  QProcess first;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("TARVOLT_LOG_FILE", firstLog);
  first.setProcessEnvironment(env);
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  first.start(TARVOLT_PATH, {"tarvolt://launch?code=first-secret"});
  ASSERT_TRUE(first.waitForStarted(e2e::kWaitMs));

  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tarvolt";
  const QString socket = folder + "/instance.sock";
  ASSERT_TRUE(e2e::waitUntil([&]() { return QFileInfo::exists(socket); }));
  struct stat st {};
  ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(socket.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "only the user may connect";
  EXPECT_TRUE(
      e2e::waitUntil([&]() { return e2e::readAll(firstLog).contains("Launched with the link"); }));

  QProcess second;
  env.insert("TARVOLT_LOG_FILE", secondLog);
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  second.start(TARVOLT_PATH, {"tarvolt://auth-callback?code=second-secret#frag"});
  ASSERT_TRUE(second.waitForFinished(e2e::kWaitMs)) << "the second launch must end";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(e2e::waitUntil([&]() {
    return e2e::readAll(firstLog).contains("Received the link tarvolt://auth-callback");
  }));
  EXPECT_EQ(first.state(), QProcess::Running);
  const QString all = e2e::readAll(firstLog) + e2e::readAll(secondLog);
  EXPECT_FALSE(all.contains("first-secret") || all.contains("second-secret"))
      << "links are logged without their query";
  EXPECT_FALSE(all.contains("frag"));
  EXPECT_FALSE(e2e::readAll(secondLog).contains("Application library started"))
      << "the second launch never starts the library";

  first.terminate();
  EXPECT_TRUE(first.waitForFinished(e2e::kWaitMs));
}

namespace {

QProcessEnvironment logTo(const QString& path) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("TARVOLT_LOG_FILE", path);
  // The running library's singletons live until the process ends and some of
  // their channel calls stay suspended to the end (the link stream, calls cut
  // off by the quit), so the sanitizer's leak check at exit has nothing to say
  // about a normal quit here.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  return env;
}

}  // namespace

TEST(SingleInstanceE2e, OfTwoLaunchesAtTheSameMomentExactlyOneStays) {
  QTemporaryDir logs;
  const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tarvolt/instance.sock";
  for (int round = 0; round < 3; ++round) {
    QProcess a, b;
    a.setProcessEnvironment(logTo(logs.filePath("a.log")));
    b.setProcessEnvironment(logTo(logs.filePath("b.log")));
    a.start(TARVOLT_PATH, {"tarvolt://from-a"});
    b.start(TARVOLT_PATH, {"tarvolt://from-b"});
    ASSERT_TRUE(a.waitForStarted(e2e::kWaitMs) && b.waitForStarted(e2e::kWaitMs));
    // One hands its link over and ends; the other keeps running.
    ASSERT_TRUE(e2e::waitUntil([&]() {
      return (a.state() == QProcess::NotRunning) != (b.state() == QProcess::NotRunning);
    })) << "round "
        << round;
    QProcess& stayed = a.state() == QProcess::Running ? a : b;
    QProcess& ended = &stayed == &a ? b : a;
    EXPECT_EQ(ended.exitCode(), 0);
    const QString stayedLog = e2e::readAll(logs.filePath(&stayed == &a ? "a.log" : "b.log"));
    const QString otherLink = &stayed == &a ? "tarvolt://from-b" : "tarvolt://from-a";
    EXPECT_TRUE(e2e::waitUntil([&]() {
      return e2e::readAll(logs.filePath(&stayed == &a ? "a.log" : "b.log"))
          .contains("Received the link " + otherLink);
    })) << stayedLog.toStdString();
    EXPECT_TRUE(QFileInfo::exists(socket)) << "the winner's socket was not removed";
    stayed.terminate();
    ASSERT_TRUE(stayed.waitForFinished(e2e::kWaitMs));
  }
}

TEST(SingleInstanceE2e, TermQuitsNormallyAndTheHiddenWindowLoadsNoOpenGl) {
  QTemporaryDir logs;
  const QString log = logs.filePath("host.log");
  QProcess host;
  host.setProcessEnvironment(logTo(log));
  host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  host.start(TARVOLT_PATH, QStringList());
  ASSERT_TRUE(host.waitForStarted(e2e::kWaitMs));
  const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tarvolt/instance.sock";
  ASSERT_TRUE(
      e2e::waitUntil([&]() { return e2e::readAll(log).contains("Application library started"); }));
  ASSERT_TRUE(QFileInfo::exists(socket));
  const QString maps = e2e::readAll("/proc/" + QString::number(host.processId()) + "/maps");
  ASSERT_FALSE(maps.isEmpty());
  // Qt links the GL dispatch libraries; the driver behind them must not come.
  for (const char* gl : {"_dri.so", "libgallium", "libLLVM", "libglapi", "xcb-glx-integration"})
    EXPECT_FALSE(maps.contains(gl)) << gl << " is loaded";

  host.terminate();  // SIGTERM
  ASSERT_TRUE(host.waitForFinished(e2e::kWaitMs));
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0);
  EXPECT_TRUE(e2e::readAll(log).contains("Quitting on signal 15"));
  EXPECT_FALSE(QFileInfo::exists(socket)) << "the socket file goes with a normal quit";
}

TEST(SingleInstanceE2e, WithoutADisplayItSaysSoAndFails) {
  for (const char* display : {"", ":4242"}) {
    QProcess host;
    auto env = QProcessEnvironment::systemEnvironment();
    if (*display)
      env.insert("DISPLAY", display);
    else
      env.remove("DISPLAY");
    host.setProcessEnvironment(env);
    host.start(TARVOLT_PATH, QStringList());
    ASSERT_TRUE(host.waitForFinished(e2e::kWaitMs));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 1) << display;
    const QString err = QString::fromUtf8(host.readAllStandardError());
    EXPECT_TRUE(err.contains("Tarvolt needs an X11 display")) << err.toStdString();
    EXPECT_FALSE(err.contains("reinstall")) << err.toStdString();
  }
}
