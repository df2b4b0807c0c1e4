#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/e2e/e2e_support.h"

namespace {

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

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
      e2e::waitUntil([&]() { return readAll(firstLog).contains("Launched with the link"); }));

  QProcess second;
  env.insert("TARVOLT_LOG_FILE", secondLog);
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  second.start(TARVOLT_PATH, {"tarvolt://auth-callback?code=second-secret#frag"});
  ASSERT_TRUE(second.waitForFinished(e2e::kWaitMs)) << "the second launch must end";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(e2e::waitUntil(
      [&]() { return readAll(firstLog).contains("Received the link tarvolt://auth-callback"); }));
  EXPECT_EQ(first.state(), QProcess::Running);
  const QString all = readAll(firstLog) + readAll(secondLog);
  EXPECT_FALSE(all.contains("secret")) << "links are logged without their query";
  EXPECT_FALSE(all.contains("frag"));
  EXPECT_FALSE(readAll(secondLog).contains("Application library started"))
      << "the second launch never starts the library";

  first.terminate();
  EXPECT_TRUE(first.waitForFinished(e2e::kWaitMs));
}
