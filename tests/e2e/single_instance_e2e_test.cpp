#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tarvolt/single_instance.h"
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
  ASSERT_TRUE(e2e::waitUntil([&]() { return QFileInfo::exists(socket); }, e2e::kProgramStartMs));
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
  second.start(TARVOLT_PATH, {"tarvolt://me:pass-secret@auth-callback?code=second-secret#frag"});
  ASSERT_TRUE(second.waitForFinished(e2e::kProgramStartMs)) << "the second launch must end";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(e2e::waitUntil([&]() {
    return e2e::readAll(firstLog).contains("Received the link tarvolt://auth-callback") &&
           e2e::readAll(firstLog).contains("Stream deep link: tarvolt://auth-callback");
  }));
  EXPECT_EQ(first.state(), QProcess::Running);

  // What the running instance is not handed ends the launch with its reason.
  struct Refused {
    QString link;
    const char* reason;
    QString shown;
  };
  // A crafted link's control characters are shown escaped: raw, they would retitle the terminal.
  for (const Refused& r :
       {Refused{"tarvolt://open/" + QString(120000, 'a'), "longer than", "tarvolt://open/aaa"},
        Refused{"tarvolt://../..", "not a tarvolt: link", "the link tarvolt://../..:"},
        Refused{"javascript:alert(1)", "not a tarvolt: link", "the link javascript:alert(1):"},
        Refused{"tarvolt://x\x1b]2;retitled\x07/y", "not a tarvolt: link",
                "the link tarvolt://x\\x1b]2;retitled\\x07/y:"}}) {
    SCOPED_TRACE(r.link.left(30).toStdString());
    QProcess refused;
    refused.setProcessEnvironment(env);
    refused.start(TARVOLT_PATH, {r.link});
    ASSERT_TRUE(refused.waitForFinished(e2e::kProgramStartMs));
    EXPECT_EQ(refused.exitCode(), 1);
    const QString err = QString::fromUtf8(refused.readAllStandardError());
    EXPECT_TRUE(err.contains("Tarvolt is running but did not take the link")) << err.toStdString();
    EXPECT_TRUE(err.contains(r.reason)) << err.toStdString();
    EXPECT_TRUE(err.contains(r.shown)) << err.toStdString();
    EXPECT_FALSE(err.contains('\x1b') || err.contains('\x07')) << err.toStdString();
  }
  EXPECT_EQ(first.state(), QProcess::Running);

  const QString all = e2e::readAll(firstLog) + e2e::readAll(secondLog);
  EXPECT_FALSE(all.contains("first-secret") || all.contains("second-secret") ||
               all.contains("pass-secret"))
      << "links are logged without their user information and query";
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
  return env;
}

}  // namespace

namespace {

// Holds the claim lock as a launch that hangs would.
class HeldLock {
 public:
  explicit HeldLock(const QString& path) {
    fd_ = open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace

// While another process holds the claim lock a launch waits a few seconds, then says which file
// is held and what to do, and fails; SIGTERM during that wait ends it the normal way.
TEST(SingleInstanceE2e, AHeldClaimLockEndsTheLaunchWithAMessageAndTermEndsTheWait) {
  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tarvolt";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0700), 0);
  const QString lock = folder + "/instance.lock";
  HeldLock held(lock);
  ASSERT_TRUE(held.held());
  QTemporaryDir logs;

  QProcess bounded;
  bounded.setProcessEnvironment(logTo(logs.filePath("bounded.log")));
  bounded.start(TARVOLT_PATH, {"tarvolt://held"});
  ASSERT_TRUE(bounded.waitForFinished(e2e::kProgramStartMs)) << "the wait must end";
  EXPECT_EQ(bounded.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(bounded.exitCode(), 1);
  const QString err = QString::fromUtf8(bounded.readAllStandardError());
  EXPECT_TRUE(err.contains("Tarvolt could not start: another process has held " + lock))
      << err.toStdString();
  EXPECT_TRUE(err.contains("end it (\"fuser -v " + lock +
                           "\" shows which it is), then start "
                           "Tarvolt again."))
      << err.toStdString();
  EXPECT_FALSE(e2e::readAll(logs.filePath("bounded.log")).contains("Application library started"));

  const QString log = logs.filePath("term.log");
  QProcess waiting;
  waiting.setProcessEnvironment(logTo(log));
  waiting.start(TARVOLT_PATH, QStringList());
  ASSERT_TRUE(e2e::waitUntil(
      [&]() {
        return e2e::readAll(log).contains("Waiting for another process to let go of " + lock) ||
               waiting.state() == QProcess::NotRunning;
      },
      e2e::kProgramStartMs));
  waiting.terminate();  // SIGTERM
  ASSERT_TRUE(waiting.waitForFinished(e2e::kWaitMs));
  EXPECT_EQ(waiting.exitStatus(), QProcess::NormalExit) << "not ended by the signal";
  EXPECT_EQ(waiting.exitCode(), 0);
  EXPECT_TRUE(e2e::readAll(log).contains("Quitting on signal 15"))
      << e2e::readAll(log).toStdString();
}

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
    ASSERT_TRUE(e2e::waitUntil(
        [&]() {
          return (a.state() == QProcess::NotRunning) != (b.state() == QProcess::NotRunning);
        },
        e2e::kProgramStartMs))
        << "round " << round;
    QProcess& stayed = a.state() == QProcess::Running ? a : b;
    QProcess& ended = &stayed == &a ? b : a;
    const QString stayedLog = logs.filePath(&stayed == &a ? "a.log" : "b.log");
    const QString otherLink = &stayed == &a ? "tarvolt://from-b" : "tarvolt://from-a";
    if (ended.exitCode() == 0) {
      EXPECT_TRUE(e2e::waitUntil([&]() {
        return e2e::readAll(stayedLog).contains("Received the link " + otherLink);
      })) << e2e::readAll(stayedLog).toStdString();
    } else {
      // On a loaded machine the one that stays may still be starting when the
      // other's answer limit has passed: that one says so and fails.
      const QString err = QString::fromUtf8(ended.readAllStandardError());
      EXPECT_EQ(ended.exitCode(), 1) << err.toStdString();
      EXPECT_TRUE(err.contains("the link was not delivered")) << err.toStdString();
    }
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
  // Started up: a UI thread still busy starting would not take the signal in
  // time on a loaded machine, and the process would end by the signal instead.
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::readAll(log).contains("Start-up complete"); },
                             e2e::kProgramStartMs));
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
    ASSERT_TRUE(host.waitForFinished(e2e::kProgramStartMs));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 1) << display;
    const QString err = QString::fromUtf8(host.readAllStandardError());
    EXPECT_TRUE(err.contains("Tarvolt needs an X11 display")) << err.toStdString();
    EXPECT_FALSE(err.contains("reinstall")) << err.toStdString();
  }
}

TEST(SingleInstanceE2e, WithThePeerSlotsHeldALaunchDeliversItsLinkOrEndsWithAnError) {
  QTemporaryDir logs;
  const QString firstLog = logs.filePath("first.log");
  QProcess first;
  first.setProcessEnvironment(logTo(firstLog));
  first.start(TARVOLT_PATH, QStringList());
  ASSERT_TRUE(first.waitForStarted(e2e::kWaitMs));
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::readAll(firstLog).contains("Start-up complete"); },
                             e2e::kProgramStartMs));
  // Idle connections of the same user take every peer slot.
  const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tarvolt/instance.sock";
  std::vector<std::unique_ptr<QLocalSocket>> holders;
  for (int i = 0; i < tarvolt::SingleInstance::kMaxPeers; ++i) {
    holders.push_back(std::make_unique<QLocalSocket>());
    holders.back()->connectToServer(socket);
    ASSERT_TRUE(holders.back()->waitForConnected(e2e::kWaitMs));
  }

  QProcess second;
  second.setProcessEnvironment(logTo(logs.filePath("second.log")));
  second.start(TARVOLT_PATH, {"tarvolt://auth-callback?code=held-slots"});
  ASSERT_TRUE(second.waitForFinished(e2e::kProgramStartMs));
  const QString err = QString::fromUtf8(second.readAllStandardError());
  if (second.exitCode() == 0) {
    EXPECT_TRUE(e2e::waitUntil([&]() {
      return e2e::readAll(firstLog).contains("Received the link tarvolt://auth-callback");
    })) << "it said it delivered the link";
  } else {
    EXPECT_TRUE(err.contains("the link was not delivered")) << err.toStdString();
    EXPECT_FALSE(e2e::readAll(firstLog).contains("Received the link"));
  }
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(e2e::kWaitMs));
}

namespace {

// Busy threads beside the launches, as on a loaded machine; two at most, so a
// small CI machine stays usable.
class CpuLoad {
 public:
  CpuLoad() {
    const unsigned n = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this]() {
        while (!stop_) {
        }
      });
  }
  ~CpuLoad() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Without a session bus address the toolkit's first connection to the bus
// (its accessibility bridge, when the event loop first runs, which is during
// the state-store step) makes the bus library start one with "dbus-launch",
// and the UI thread waits for it. This one holds until released, as a slow
// start on a loaded machine does; each start adds a line to "starts".
class HeldBusStart {
 public:
  HeldBusStart() {
    QFile script(dir_.filePath("dbus-launch"));
    script.open(QIODevice::WriteOnly);
    script.write(
        "#!/bin/sh\necho started >> \"$HELD_BUS_DIR/starts\"\n"
        "read held < \"$HELD_BUS_DIR/release\"\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    mkfifo(dir_.filePath("release").toLocal8Bit().constData(), 0600);
  }
  ~HeldBusStart() { release(); }
  // The bus library tries its own installed one before the search path.
  static bool canStandIn() { return !QFileInfo::exists("/usr/bin/dbus-launch"); }
  void addTo(QProcessEnvironment& env) const {
    env.insert("PATH", dir_.path() + ":" + env.value("PATH"));
    env.insert("HELD_BUS_DIR", dir_.path());
    env.remove("DBUS_SESSION_BUS_ADDRESS");
  }
  int starts() const { return e2e::readAll(dir_.filePath("starts")).count("started"); }
  void release() {
    // Opening the other end and closing it lets every waiting start go.
    const int fd = open(dir_.filePath("release").toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace

// Two launches at the same moment on a loaded machine, while the toolkit holds
// the UI thread of whichever runs: each ends on SIGTERM all the same, and the
// next launch starts normally.
TEST(SingleInstanceE2e, PairedLaunchesUnderLoadEndOnTermWhileTheToolkitHoldsTheUiThread) {
  if (!HeldBusStart::canStandIn()) GTEST_SKIP() << "dbus-launch is installed: cannot hold it";
  QTemporaryDir logs;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    HeldBusStart bus;
    CpuLoad load;
    QProcess launches[2];
    QString logOf[2];
    for (int i = 0; i < 2; ++i) {
      logOf[i] = logs.filePath(QString("r%1-%2.log").arg(round).arg(i));
      auto env = logTo(logOf[i]);
      bus.addTo(env);
      launches[i].setProcessEnvironment(env);
    }
    for (int i = 0; i < 2; ++i)
      launches[i].start(TARVOLT_PATH, {QString("tarvolt://pair/%1").arg(i)});
    const auto ended = [&]() {
      return launches[0].state() == QProcess::NotRunning &&
             launches[1].state() == QProcess::NotRunning;
    };
    // Each that comes to run the application is held in turn and must end on
    // SIGTERM while still held; the other waits for it meanwhile.
    for (int held = 1; !ended(); ++held) {
      ASSERT_LE(held, 2) << "only the two launches run the application";
      int running = -1;
      ASSERT_TRUE(e2e::waitUntil(
          [&]() {
            for (int i = 0; i < 2; ++i)
              if (launches[i].state() != QProcess::NotRunning && bus.starts() >= held &&
                  e2e::readAll(logOf[i]).contains("Application library started"))
                running = i;
            return running >= 0 || ended();
          },
          e2e::kProgramStartMs));
      if (running < 0) break;
      launches[running].terminate();
      ASSERT_TRUE(launches[running].waitForFinished(e2e::kWaitMs))
          << "a held UI thread kept the process alive after SIGTERM";
      EXPECT_EQ(bus.starts(), held) << "it ended while the bus start was still held";
    }
    // One that ended by itself could not hand its link to a held instance.
    for (int i = 0; i < 2; ++i) {
      if (launches[i].exitStatus() == QProcess::NormalExit) {
        EXPECT_NE(launches[i].exitCode(), 0) << e2e::readAll(logOf[i]).toStdString();
      }
    }
    bus.release();
  }
  // The next launch is not told that an instance runs.
  QProcess next;
  next.setProcessEnvironment(logTo(logs.filePath("next.log")));
  next.start(TARVOLT_PATH, {"tarvolt://next"});
  ASSERT_TRUE(e2e::waitUntil(
      [&]() { return e2e::readAll(logs.filePath("next.log")).contains("Start-up complete"); },
      e2e::kProgramStartMs));
  EXPECT_TRUE(e2e::readAll(logs.filePath("next.log")).contains("Launched with the link"));
  next.terminate();
  ASSERT_TRUE(next.waitForFinished(e2e::kWaitMs));
  EXPECT_EQ(next.exitCode(), 0);
}
