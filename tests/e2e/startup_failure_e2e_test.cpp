#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>

#include "tests/e2e/e2e_support.h"

namespace {

// A profile of its own: data and configuration folders.
struct Profile {
  QTemporaryDir home;
  QString data() const { return home.path() + "/data/Tarvolt"; }
  QString config() const { return home.path() + "/config/Tarvolt"; }
  QProcessEnvironment environment(const QString& log) const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("TARVOLT_LOG_FILE", log);
    return env;
  }
};

// Holds the state store's lock as another process would.
class HeldLock {
 public:
  explicit HeldLock(const QString& path) {
    fd_ = open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~HeldLock() { release(); }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace

// A start-up that fails ends the process with an error that names the step
// and what to do, and frees the single-instance claim: the next launch runs
// the application itself instead of being told that an instance runs.
TEST(StartupFailureE2e, AFailedStartUpEndsWithAnErrorAndTheNextLaunchRuns) {
  struct Case {
    const char* name;
    // Breaks the profile; gives what mends it.
    std::function<std::function<void()>(Profile&)> breakIt;
    QString step;
    QString advice;
  };
  const std::vector<Case> cases = {
      {"unreadable preferences",
       [](Profile& p) -> std::function<void()> {
         QDir().mkpath(p.config() + "/preferences.json/in-the-way");
         return [&p]() { QDir(p.config() + "/preferences.json").removeRecursively(); };
       },
       "encrypted preferences", "Its preferences could not be read"},
      {"a store locked by another process",
       [](Profile& p) -> std::function<void()> {
         QDir().mkpath(p.data());
         auto lock = std::make_shared<HeldLock>(p.data() + "/hydrated_box.lock");
         return [lock]() { lock->release(); };
       },
       "state store", "Another Tarvolt process is using its data"},
      {"a store that cannot be opened after the clean-up",
       [](Profile& p) -> std::function<void()> {
         QDir().mkpath(p.data() + "/hydrated_box.hive/in-the-way");
         return [&p]() { QDir(p.data() + "/hydrated_box.hive").removeRecursively(); };
       },
       "state store", "could not be opened"},
  };
  const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tarvolt/instance.sock";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Profile profile;
    const auto mend = c.breakIt(profile);
    QProcess failing;
    failing.setProcessEnvironment(profile.environment(profile.home.filePath("failing.log")));
    failing.start(TARVOLT_PATH, {"tarvolt://first"});
    ASSERT_TRUE(failing.waitForFinished(e2e::kProgramStartMs)) << "a failed start-up must end";
    EXPECT_EQ(failing.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(failing.exitCode(), 0);
    const QString err = QString::fromUtf8(failing.readAllStandardError());
    EXPECT_TRUE(
        err.contains("Tarvolt could not start: the start-up step \"" + c.step + "\" failed"))
        << err.toStdString();
    EXPECT_TRUE(err.contains(c.advice)) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(socket)) << "the claim is freed";

    mend();
    const QString nextLog = profile.home.filePath("next.log");
    QProcess next;
    next.setProcessEnvironment(profile.environment(nextLog));
    next.start(TARVOLT_PATH, {"tarvolt://second"});
    ASSERT_TRUE(e2e::waitUntil(
        [&]() {
          return e2e::readAll(nextLog).contains("Start-up complete") ||
                 next.state() == QProcess::NotRunning;
        },
        e2e::kProgramStartMs));
    EXPECT_TRUE(e2e::readAll(nextLog).contains("Launched with the link tarvolt://second"))
        << e2e::readAll(nextLog).toStdString();
    next.terminate();
    ASSERT_TRUE(next.waitForFinished(e2e::kWaitMs));
    EXPECT_EQ(next.exitCode(), 0);
  }
}
