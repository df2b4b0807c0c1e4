#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>

#include "platform/sqlite/connection.h"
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
// and what to do, without stack frames, and frees the single-instance claim: the next launch runs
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
    EXPECT_FALSE(err.contains("#0 ")) << "stack frames are for the log's fine lines";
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

namespace {

// Rows of the history with this content, read by a connection of our own (0 while the file or
// its table is missing).
int rowsWithContent(const QString& file, const QString& content) {
  if (!QFileInfo(file).isFile()) return 0;
  try {
    platform::sqlite::Connection db(file.toStdString());
    return int(db.queryInt("SELECT count(*) FROM clipboard_item_entries WHERE content = ?",
                           {content.toStdString()})
                   .value_or(0));
  } catch (const std::exception&) {
    return 0;
  }
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// The program of a profile, started without a link, followed through its log.
struct Running {
  Profile& profile;
  QString log = profile.home.filePath("running.log");
  QProcess process;
  explicit Running(Profile& p) : profile(p) {
    process.setProcessEnvironment(profile.environment(log));
    process.start(TARVOLT_PATH, QStringList());
  }
  bool started() {
    return e2e::waitUntil(
               [&]() {
                 return logged("Start-up complete") || process.state() == QProcess::NotRunning;
               },
               e2e::kProgramStartMs) &&
           logged("Start-up complete");
  }
  bool logged(const QString& text) const { return e2e::readAll(log).contains(text); }
  // Copies the text as another program would; whether the history file holds it in time.
  bool copyIsSaved(const QString& text) {
    return e2e::xclipSet(text.toUtf8()) &&
           e2e::waitUntil([&]() { return rowsWithContent(clipboardDb(), text) == 1; });
  }
  QString clipboardDb() const { return profile.data() + "/clipboard_db.sqlite"; }
  int quit() {
    process.terminate();
    return process.waitForFinished(e2e::kWaitMs) ? process.exitCode() : -1;
  }
};

}  // namespace

// A database file that is no database, or fails its integrity check, is kept aside and a new
// one is made at start-up: the copies after it are saved.
TEST(StartupFailureE2e, ADamagedDatabaseIsKeptAsideAndCopiesAreSaved) {
  const auto truncated = [](const QString& path) {
    {
      platform::sqlite::Connection db(path.toStdString());
      db.execute("CREATE TABLE clipboard_item_entries (id TEXT, content TEXT);");
      for (int i = 0; i < 300; ++i)
        db.execute("INSERT INTO clipboard_item_entries VALUES (?, ?);",
                   {std::to_string(i), std::string(1000, 'x')});
    }
    QFile::resize(path, QFileInfo(path).size() / 2);
  };
  const auto garbage = [](const QString& path) { writeFile(path, QByteArray(8192, 'g')); };
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const QString&)> damage;
  };
  const std::vector<Case> cases = {{"garbage history", "clipboard_db.sqlite", garbage},
                                   {"truncated history", "clipboard_db.sqlite", truncated},
                                   {"garbage settings", "settings_db.sqlite", garbage}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Profile profile;
    QDir().mkpath(profile.data());
    const QString path = profile.data() + "/" + c.file;
    c.damage(path);
    const QByteArray damaged = bytesOf(path);
    Running app(profile);
    ASSERT_TRUE(app.started()) << e2e::readAll(app.log).toStdString();
    EXPECT_TRUE(app.copyIsSaved(QString("copied after the damage %1").arg(++n)));
    EXPECT_TRUE(app.logged(QString(c.file) + " is damaged")) << e2e::readAll(app.log).toStdString();
    EXPECT_EQ(bytesOf(path + ".damaged"), damaged) << "kept aside as it was";
    EXPECT_EQ(app.quit(), 0);
  }
}

// A database that cannot be opened for another reason is left as it is: the copies made then
// are not saved and the log says why; each copy tries the opening again, and once it works
// copies are saved again.
TEST(StartupFailureE2e, ADatabaseThatCannotBeOpenedIsTriedAgainAtTheNextCopy) {
  Profile profile;
  QDir().mkpath(profile.data() + "/clipboard_db.sqlite/in-the-way");
  Running app(profile);
  ASSERT_TRUE(app.started()) << e2e::readAll(app.log).toStdString();
  ASSERT_TRUE(e2e::xclipSet("copied while it cannot be opened"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return app.logged("Error in upsert"); }));
  EXPECT_TRUE(app.logged("clipboard_db.sqlite cannot be opened: Is a directory"))
      << e2e::readAll(app.log).toStdString();
  EXPECT_TRUE(QFileInfo::exists(profile.data() + "/clipboard_db.sqlite/in-the-way")) << "left";
  EXPECT_FALSE(QFileInfo::exists(profile.data() + "/clipboard_db.sqlite.damaged"));

  QDir(profile.data() + "/clipboard_db.sqlite").removeRecursively();
  EXPECT_TRUE(app.copyIsSaved("copied once it opens"));
  EXPECT_TRUE(app.logged("clipboard_db.sqlite can be used again"));
  EXPECT_EQ(app.quit(), 0);
}
