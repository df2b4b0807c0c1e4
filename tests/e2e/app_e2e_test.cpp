// The real program, started as scripts/run starts it, on a private display with a tray.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include "platform/sqlite/connection.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/tray_host.h"
#include "tests/support/file_modes.h"
#include "tests/support/no_room.h"
#include "tests/support/screenshot.h"

namespace {

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(e2e::kWaitMs);
  return QString::fromUtf8(p.readAllStandardOutput());
}

struct WindowInfo {
  QString id;
  QRect geometry;
  bool viewable = false;
};

WindowInfo infoOf(const QString& id) {
  WindowInfo info{id, {}, false};
  const QString text = run("xwininfo", {"-id", id});
  const auto number = [&](const char* label) {
    const auto m = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  };
  info.geometry = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                        number("Width"), number("Height"));
  info.viewable = text.contains("Map State: IsViewable");
  return info;
}

// The program's windows (the main window, the tray icon, popups).
std::vector<WindowInfo> programWindows() {
  std::vector<WindowInfo> out;
  for (const QString& id : run("xdotool", {"search", "--classname", "tarvolt"}).split('\n')) {
    if (!id.trimmed().isEmpty()) out.push_back(infoOf(id.trimmed()));
  }
  return out;
}

std::optional<WindowInfo> mainWindow() {
  for (const auto& w : programWindows())
    if (w.geometry.width() == 800 && w.geometry.height() == 500) return w;
  return std::nullopt;
}

bool mainWindowShown() {
  const auto w = mainWindow();
  return w && w->viewable;
}

// The icon embedded in the tray: a small shown window of ours, inside the tray's area.
std::optional<WindowInfo> trayIcon() {
  for (const auto& w : programWindows())
    if (w.viewable && w.geometry.width() > 1 && w.geometry.width() <= 64 &&
        w.geometry.height() <= 64 && w.geometry.top() < 64)
      return w;
  return std::nullopt;
}

// The first column of every row, one a line; empty while the file is missing or
// cannot be read (the program may not have made it yet).
std::string queryText(const QString& file, const char* sql) {
  std::string out;
  if (!QFileInfo::exists(file)) return out;
  try {
    platform::sqlite::Connection db(file.toStdString());
    db.forEachRow(sql, {}, [&](const platform::sqlite::RowView& row) {
      if (!out.empty()) out += "\n";
      out += row.getText(0);
    });
  } catch (const std::exception&) {
  }
  return out;
}

// One window's pixels as the X server has them (after the program has painted it), as PPM;
// empty when they cannot be had.
QByteArray windowPixels(const QString& id) {
  QProcess grab, toPnm;
  grab.setStandardOutputProcess(&toPnm);
  toPnm.setStandardErrorFile(QProcess::nullDevice());
  grab.start("xwd", {"-silent", "-id", id});
  toPnm.start("xwdtopnm", QStringList{});
  // The last of the pipe first: the pixels outgrow a pipe's buffer, so only reading them lets
  // the others finish.
  const bool made = toPnm.waitForFinished(e2e::kWaitMs) && grab.waitForFinished(e2e::kWaitMs) &&
                    toPnm.exitCode() == 0;
  return made ? toPnm.readAllStandardOutput() : QByteArray();
}

// Saves one window as <build>/screenshots/<name>.png.
bool windowShot(const QString& id, const QString& name) {
  const QImage pixels = QImage::fromData(windowPixels(id), "PPM");
  QByteArray png;
  QBuffer out(&png);
  return !pixels.isNull() && pixels.save(&out, "PNG") &&
         !test_support::writeScreenshot(png, name).isEmpty();
}

// A part of a window as it is shown now.
QImage windowPart(const QString& id, const QRect& part) {
  return QImage::fromData(windowPixels(id), "PPM").copy(part);
}

// Waits until the part of the window differs from `before` and holds still between two looks.
bool waitForNewStillPart(const QString& id, const QRect& part, const QImage& before) {
  QImage last;
  return e2e::waitUntil([&] {
    const QImage now = windowPart(id, part);
    const bool still = !now.isNull() && now != before && now == last;
    last = now;
    return still;
  });
}

// A pop-up of ours (a drop-down's list) shown inside the main window's area.
bool popupShown() {
  const auto main = mainWindow();
  if (!main) return false;
  for (const auto& w : programWindows())
    if (w.viewable && w.id != main->id && main->geometry.contains(w.geometry)) return true;
  return false;
}

class RealProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(tray.start());
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.terminate();
      program.waitForFinished(e2e::kWaitMs);
    }
  }

  QString dataFolder() const { return qEnvironmentVariable("XDG_DATA_HOME") + "/Tarvolt"; }
  QString logFile() const { return home.filePath("tarvolt.log"); }
  QString log() const { return e2e::readAll(logFile()); }

  void start() {
    QFile::remove(logFile());
    auto env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
      env.insert(it.key(), it.value());
    env.insert("HOME", home.path());
    env.insert("TARVOLT_LOG_FILE", logFile());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(TARVOLT_PATH, QStringList{});
    ASSERT_TRUE(program.waitForStarted(e2e::kWaitMs));
    ASSERT_TRUE(
        e2e::waitUntil([&] { return log().contains("Start-up complete"); }, e2e::kProgramStartMs))
        << log().toStdString();
    // The settings are loaded once the shortcuts of the record are in place.
    ASSERT_TRUE(e2e::waitUntil([&] { return log().contains("shortcuts from settings"); }));
  }

  int presses(const QString& action) const { return log().count("Hotkey pressed: " + action); }

  void pressAndExpectAToggle(const QString& chord) {
    const bool before = mainWindowShown();
    ASSERT_TRUE(e2e::key(chord));
    EXPECT_TRUE(e2e::waitUntil([&] { return mainWindowShown() != before; })) << chord.toStdString();
  }

  // A chord nobody grabbed reaches the focused window; ours must stay as it was.
  // The search chord pressed after it is logged after whatever the first set off.
  void pressAndExpectNothing(const QString& chord, const QString& searchChord) {
    const int toggles = presses("toggle_window");
    const int searches = presses("search_clipboard");
    const bool before = mainWindowShown();
    ASSERT_TRUE(e2e::key(chord));
    ASSERT_TRUE(e2e::key(searchChord));
    ASSERT_TRUE(e2e::waitUntil([&] { return presses("search_clipboard") == searches + 1; }));
    EXPECT_EQ(presses("toggle_window"), toggles) << chord.toStdString();
    // Search shows or hides the window as the toggle does.
    EXPECT_TRUE(e2e::waitUntil([&] { return mainWindowShown() != before; })) << chord.toStdString();
  }

  void quitFromTray() {
    const auto icon = trayIcon();
    ASSERT_TRUE(icon);
    ASSERT_TRUE(e2e::clickAt(icon->geometry.center()));
    std::optional<WindowInfo> menu;
    ASSERT_TRUE(e2e::waitUntil([&] {
      for (const auto& w : programWindows())
        if (w.viewable && w.geometry.height() > 200 && w.geometry.width() != 800) menu = w;
      return menu.has_value();
    }));
    // "Quit" is the menu's last entry.
    ASSERT_TRUE(e2e::clickAt({menu->geometry.left() + 30, menu->geometry.bottom() - 12}));
    ASSERT_TRUE(program.waitForFinished(e2e::kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }

  QTemporaryDir home;
  e2e::TrayHost tray;
  QProcess program;
  QMap<QString, QString> environment;  // for the program, over the test's own
};

TEST_F(RealProgram, StartsInOrderCapturesTogglesSitsInTheTrayQuitsCleanAndKeepsItsHistory) {
  ASSERT_NO_FATAL_FAILURE(start());
  QStringList steps;
  auto it = QRegularExpression(R"(Start-up step: ([^\n]+))").globalMatch(log());
  while (it.hasNext()) steps << it.next().captured(1).trimmed();
  EXPECT_EQ(steps,
            (QStringList{"binding", "framework error handler", "state-holder observer",
                         "encrypted preferences", "analytics and backend",
                         "old state store cleanup", "state store", "dependencies", "observability",
                         "deep links", "default hotkeys", "window", "root view"}));
  EXPECT_TRUE(log().contains("Crash reporting is off"));
  EXPECT_TRUE(log().contains("The backend is off"));

  ASSERT_TRUE(e2e::waitUntil([] { return trayIcon().has_value(); })) << "the icon is in the tray";

  ASSERT_TRUE(e2e::xclipSet("copied into the real program"));
  const QString clipboardDb = dataFolder() + "/clipboard_db.sqlite";
  ASSERT_TRUE(e2e::waitUntil([&] {
    return queryText(clipboardDb, "SELECT content FROM clipboard_item_entries") ==
           "copied into the real program";
  }));

  // A new user's record holds "Cmd + Shift + L": Super+Shift+L on X11.
  ASSERT_TRUE(e2e::waitUntil([] { return mainWindow().has_value(); }));
  pressAndExpectAToggle("super+shift+l");
  pressAndExpectAToggle("super+shift+l");
  e2e::screenshot("app-running");

  quitFromTray();
  const QString settingsDb = dataFolder() + "/settings_db.sqlite";
  EXPECT_EQ(queryText(clipboardDb, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(queryText(settingsDb, "PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(QFile::exists(dataFolder() + "/hydrated_box.lock")) << "the store was closed";

  // The shortcuts changed in the settings record between two runs.
  queryText(settingsDb,
            "UPDATE user_settings_entries SET shortcuts = "
            "'{\"toggle_window\":\"Cmd + Alt + K\",\"search_clipboard\":\"Cmd + Alt + S\"}'");
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_FALSE(log().contains("Deleted corrupted")) << "the state store was readable";
  EXPECT_EQ(queryText(clipboardDb, "SELECT content FROM clipboard_item_entries"),
            "copied into the real program");
  ASSERT_TRUE(e2e::waitUntil([] { return mainWindow().has_value(); }));
  pressAndExpectAToggle("super+alt+k");
  pressAndExpectNothing("super+shift+l", "super+alt+s");
  // Shown, without the first launch's tip: the home page in the dark theme.
  ASSERT_TRUE(e2e::waitUntil(mainWindowShown));
  EXPECT_TRUE(windowShot(mainWindow()->id, "home-dark"));
  quitFromTray();

  queryText(settingsDb, "UPDATE user_settings_entries SET theme = 'light'");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(e2e::waitUntil(mainWindowShown));
  EXPECT_TRUE(windowShot(mainWindow()->id, "home-light"));
  quitFromTray();
}

// The history is held to the size the user lowers it to in the settings screen, and only then
// trimmed: a size lowered while the program was stopped deletes nothing at start, and a copy
// above it makes room for itself alone.
TEST_F(RealProgram, TheHistorySizeLoweredInTheSettingsScreenTrimsTheHistory) {
  const QString clipboardDb = dataFolder() + "/clipboard_db.sqlite";
  const QString settingsDb = dataFolder() + "/settings_db.sqlite";
  const auto live = [&] {
    return queryText(clipboardDb,
                     "SELECT count(*) FROM clipboard_item_entries WHERE deleted_at IS NULL");
  };
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(e2e::xclipSet("the first copy"));
  ASSERT_TRUE(e2e::waitUntil([&] { return live() == "1"; }));
  ASSERT_TRUE(e2e::waitUntil([] { return trayIcon().has_value(); }));
  quitFromTray();
  // While stopped: 40 older items, the oldest of them pinned, under a size of 30.
  queryText(clipboardDb,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
            "INSERT INTO clipboard_item_entries (id, content, content_hash, user_id, type, "
            "created_at, updated_at, sync_status, is_pinned, metadata_json) "
            "SELECT 'older-' || i, 'older item ' || i, 'older-hash-' || i, 'anonymous', 'text', "
            "strftime('%s', 'now') - 86400 - i * 60, strftime('%s', 'now') - 86400 - i * 60, "
            "'pending', i = 40, '{}' FROM n");
  queryText(settingsDb, "UPDATE user_settings_entries SET max_history_items = 30");
  ASSERT_EQ(live(), "41");

  ASSERT_NO_FATAL_FAILURE(start());
  // Handled once the settings are known, after whatever start-up did with them.
  ASSERT_TRUE(e2e::xclipSet("a copy above the size"));
  ASSERT_TRUE(e2e::waitUntil([&] {
    return queryText(clipboardDb, "SELECT content FROM clipboard_item_entries")
               .find("a copy above the size") != std::string::npos;
  }));
  EXPECT_EQ(live(), "41") << "one item in, one out";
  EXPECT_EQ(
      queryText(clipboardDb, "SELECT id FROM clipboard_item_entries WHERE deleted_at IS NOT NULL"),
      "older-39");

  // The storage tile opens the history settings; the size goes to 2000, then back to 30.
  ASSERT_TRUE(e2e::waitUntil([] { return mainWindow().has_value(); }));
  if (!mainWindowShown()) pressAndExpectAToggle("super+shift+l");
  ASSERT_TRUE(e2e::waitUntil(mainWindowShown));
  const WindowInfo window = *mainWindow();
  const QPoint origin = window.geometry.topLeft();
  const QRect sizeDropDown(620, 170, 140, 32);  // in the window, once the page is shown
  const QImage listPage = windowPart(window.id, sizeDropDown);
  ASSERT_TRUE(e2e::clickAt(origin + QPoint(109, 431)));  // the storage tile
  ASSERT_TRUE(waitForNewStillPart(window.id, sizeDropDown, listPage));
  const auto choose = [&](const char* key) {
    const QImage shown = windowPart(window.id, sizeDropDown);
    ASSERT_TRUE(e2e::clickAt(origin + sizeDropDown.center()));
    ASSERT_TRUE(e2e::waitUntil(popupShown));
    ASSERT_TRUE(e2e::key(key));
    ASSERT_TRUE(e2e::key("Return"));
    ASSERT_TRUE(e2e::waitUntil([] { return !popupShown(); }));
    // The page is built again from the saved record.
    ASSERT_TRUE(waitForNewStillPart(window.id, sizeDropDown, shown));
  };
  ASSERT_NO_FATAL_FAILURE(choose("Down"));
  // Once the saved record is back, the page has been built for it.
  ASSERT_TRUE(e2e::waitUntil([&] {
    return log().contains(QRegularExpression(
        R"(local settings updated: UserSettings\([^\n]*maxHistoryItems: 2000,)"));
  }));
  EXPECT_EQ(queryText(settingsDb, "SELECT max_history_items FROM user_settings_entries"), "2000");
  EXPECT_EQ(live(), "41");
  ASSERT_NO_FATAL_FAILURE(choose("Up"));
  ASSERT_TRUE(e2e::waitUntil([&] { return live() == "30"; })) << live();
  EXPECT_EQ(queryText(settingsDb, "SELECT max_history_items FROM user_settings_entries"), "30");
  EXPECT_EQ(queryText(clipboardDb,
                      "SELECT id FROM clipboard_item_entries WHERE deleted_at IS NULL AND "
                      "is_pinned = 1"),
            "older-40")
      << "the pinned item stays";
  EXPECT_TRUE(windowShot(window.id, "history-size-lowered"));
  quitFromTray();
}

// Whether the window shows nothing but background in the area (window coordinates).
bool blank(const QString& id, const QRect& area) {
  const QImage image = QGuiApplication::primaryScreen()->grabWindow(id.toULong()).toImage();
  if (image.isNull() || !image.rect().contains(area)) return false;
  const QRgb background = image.pixel(area.topLeft());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != background) return false;
  return true;
}

// The user's way to an item: the shortcut over the application in use, the first letters of
// the item, a double click on the row left first. Typing goes to the search field at once.
TEST_F(RealProgram, AfterTheShortcutTypedTextFiltersTheListAtOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  const QString clipboardDb = dataFolder() + "/clipboard_db.sqlite";
  for (const char* text : {"alpha first", "zulu second"}) {
    ASSERT_TRUE(e2e::xclipSet(text));
    ASSERT_TRUE(e2e::waitUntil([&] {
      return queryText(clipboardDb, "SELECT content FROM clipboard_item_entries").find(text) !=
             std::string::npos;
    }));
  }
  e2e::installTargetDesktopEntry();
  e2e::TargetApp target;
  ASSERT_TRUE(target.start());
  ASSERT_TRUE(e2e::waitUntil([] { return mainWindow().has_value(); }));
  // The launch showed the window; hidden now, the target stays in front.
  if (mainWindowShown()) {
    ASSERT_NO_FATAL_FAILURE(pressAndExpectAToggle("super+shift+l"));
  }
  ASSERT_TRUE(e2e::waitUntil([&] { return e2e::activeWindow() == target.window(); }));

  ASSERT_NO_FATAL_FAILURE(pressAndExpectAToggle("super+shift+l"));
  const QString id = mainWindow()->id;
  ASSERT_TRUE(e2e::waitUntil([&] { return e2e::activeWindow() == id.toULong(); }));
  // The rows of the list, newest first, below the search field and the section's title.
  const QPoint firstRow(510, 163);
  const QRect secondRow(250, 200, 520, 38);
  ASSERT_TRUE(e2e::waitUntil([&] { return !blank(id, secondRow); })) << "both rows are shown";
  ASSERT_EQ(QProcess::execute("xdotool", {"type", "alpha"}), 0);
  EXPECT_TRUE(e2e::waitUntil([&] { return blank(id, secondRow); })) << "one row is left";
  e2e::screenshot("app-typed-after-the-shortcut");

  const QPoint onScreen = mainWindow()->geometry.topLeft() + firstRow;
  ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(onScreen.x()),
                                          QString::number(onScreen.y()), "click", "--repeat", "2",
                                          "--delay", "80", "1"}),
            0);
  EXPECT_TRUE(target.waitForText("alpha first")) << "pasted: " << target.text().toStdString();
  quitFromTray();
}

// A machine with umask 022 whose disk fills up: nothing of ours is open to other users, and
// captures that find no room lose nothing already stored, the preferences least of all.
TEST_F(RealProgram, WithUmask022AndAFullDiskNothingIsOpenToOthersOrLost) {
  test_support::FullDisk disk(8u << 20);
  if (!disk.available()) GTEST_SKIP() << disk.whyUnavailable();
  environment = {{"XDG_DATA_HOME", QString::fromStdString(disk.file("data"))},
                 {"XDG_CONFIG_HOME", QString::fromStdString(disk.file("config"))}};
  const QString data = QString::fromStdString(disk.file("data/Tarvolt"));
  const QString clipboardDb = data + "/clipboard_db.sqlite";
  const QString preferences = QString::fromStdString(disk.file("config/Tarvolt/preferences.json"));
  test_support::UmaskScope umask(022);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(e2e::xclipSet("stored while there was room"));
  ASSERT_TRUE(e2e::waitUntil([&] {
    return queryText(clipboardDb, "SELECT content FROM clipboard_item_entries") ==
           "stored while there was room";
  }));
  // While running, so that the databases' -wal and -shm files are checked too.
  QStringList open;
  QDirIterator files(QString::fromStdString(disk.path()), QDir::AllEntries | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    if (test_support::modeOf(path.toStdString()) & 077) open << path;
  }
  EXPECT_TRUE(open.isEmpty()) << "open to others: " << open.join(", ").toStdString();
  for (const char* name : {"clipboard_db.sqlite-wal", "clipboard_db.sqlite-shm"})
    EXPECT_TRUE(QFile::exists(data + "/" + name)) << name << " was checked too";
  quitFromTray();
  EXPECT_FALSE(QFile::exists(clipboardDb + "-wal")) << "a quit closes the database";

  // The disk fills once the program runs with its database open: a database in WAL
  // mode needs room for its -shm file to open at all, which a full disk does not have.
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(e2e::xclipSet("stored on the second start"));
  ASSERT_TRUE(e2e::waitUntil([&] {
    return queryText(clipboardDb, "SELECT content FROM clipboard_item_entries")
               .find("stored on the second start") != std::string::npos;
  }));
  disk.fill();
  const QByteArray preferencesBefore = e2e::readAll(preferences).toUtf8();
  ASSERT_FALSE(preferencesBefore.isEmpty());
  for (const char* text : {"full one", "full two", "full three"}) {
    const int failures = log().count("database or disk is full");
    ASSERT_TRUE(e2e::xclipSet(text));
    // Taken, or refused for want of room; either way the program goes on.
    ASSERT_TRUE(e2e::waitUntil([&] {
      return log().count("database or disk is full") > failures ||
             queryText(clipboardDb, "SELECT content FROM clipboard_item_entries").find(text) !=
                 std::string::npos;
    })) << log().toStdString();
  }
  EXPECT_GT(log().count("database or disk is full"), 0) << "the disk was full indeed";
  EXPECT_EQ(e2e::readAll(preferences).toUtf8(), preferencesBefore) << "byte for byte";
  EXPECT_FALSE(log().contains("\n#0 "))
      << "no stack trace for a full disk: " << log().toStdString();
  EXPECT_FALSE(log().contains("Deleted corrupted")) << "a full disk is no damage";

  disk.makeRoom();
  ASSERT_TRUE(e2e::xclipSet("stored once there was room again"));
  ASSERT_TRUE(e2e::waitUntil([&] {
    return queryText(clipboardDb, "SELECT content FROM clipboard_item_entries")
               .find("stored once there was room again") != std::string::npos;
  }));
  quitFromTray();
  EXPECT_NE(queryText(clipboardDb, "SELECT content FROM clipboard_item_entries")
                .find("stored while there was room"),
            std::string::npos);
  EXPECT_EQ(queryText(clipboardDb, "PRAGMA integrity_check"), "ok");
}

}  // namespace
