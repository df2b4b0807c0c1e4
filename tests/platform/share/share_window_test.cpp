/*
 * Checks ShareWindow for shared text and for a shared file, and QtShareSheet, which shows such a
 * window. The window receives a launcher that only records what it would start, and a callback
 * that is given the suggested file name and returns the path to save to. Buttons are clicked with
 * QTest, and their effects are read from the clipboard, the launcher's record, the saved file and
 * the status label.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "foundation/async/event_loop.h"
#include "platform/share/qt_share_sheet.h"
#include "platform/share/share_window.h"
#include "tests/fakes/recording_launcher.h"
#include "tests/support/temp_dir.h"

using platform::ShareWindow;

namespace {

using test_fakes::RecordingLauncher;

// Gives an empty array when the file cannot be opened, so the content checks fail instead of
// throwing.
QByteArray contents(const std::string& path) {
  QFile file(QString::fromStdString(path));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

}  // namespace

TEST(ShareWindow, ATextIsCopiedMailedAsOneArgumentAndSaved) {
  test_support::TempDir dir;
  auto launcher = std::make_shared<RecordingLauncher>();
  // Shell metacharacters and a newline show that the text reaches xdg-open as one percent-encoded
  // mailto: argument and is never split or run.
  const std::string text = "Tom & Jerry; $(rm -rf ~) `x`\nline two";
  const std::string target = dir.file("saved.txt");
  ShareWindow window(text, launcher, [&](QWidget*, const QString& suggested) {
    EXPECT_EQ(suggested, "shared_text.txt");
    return QString::fromStdString(target);
  });
  EXPECT_EQ(window.showInFolderButton(), nullptr) << "a text has no file to show";

  QTest::mouseClick(window.copyButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);

  QTest::mouseClick(window.emailButton(), Qt::LeftButton);
  ASSERT_EQ(launcher->started.size(), 1u);
  EXPECT_EQ(launcher->started[0].first, "xdg-open");
  EXPECT_EQ(
      launcher->started[0].second,
      QStringList{
          "mailto:?body=Tom%20%26%20Jerry%3B%20%24%28rm%20-rf%20~%29%20%60x%60%0Aline%20two"});

  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  EXPECT_EQ(contents(target), QByteArray::fromStdString(text));
  EXPECT_EQ(window.statusLabel()->text(), "Saved");
}

TEST(ShareWindow, AFileHasNoMailButIsCopiedSavedAndShownInItsFolder) {
  test_support::TempDir dir;
  const std::string source = dir.file("report one.pdf");
  {
    QFile file(QString::fromStdString(source));
    file.open(QIODevice::WriteOnly);
    file.write("%PDF-1.4");
  }
  auto launcher = std::make_shared<RecordingLauncher>();
  const std::string target = dir.file("copy.pdf");
  ShareWindow window(std::vector<std::string>{source}, launcher,
                     [&](QWidget*, const QString& suggested) {
                       EXPECT_EQ(suggested, "report one.pdf");
                       return QString::fromStdString(target);
                     });
  EXPECT_EQ(window.emailButton(), nullptr) << "a mailto: link cannot attach a file";

  QTest::mouseClick(window.copyButton(), Qt::LeftButton);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data && data->hasUrls());
  EXPECT_EQ(data->urls().at(0).toLocalFile().toStdString(), source);

  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  EXPECT_EQ(contents(target), "%PDF-1.4");
  // A second save over the copy just made must still report Saved.
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);  // over the earlier copy
  EXPECT_EQ(window.statusLabel()->text(), "Saved");

  QTest::mouseClick(window.showInFolderButton(), Qt::LeftButton);
  ASSERT_EQ(launcher->started.size(), 1u);
  // Show in folder opens the folder that holds the file, not the file itself.
  EXPECT_EQ(launcher->started[0].second, QStringList{QString::fromStdString(dir.path())});
}

TEST(ShareWindow, ACopyThatFailsLeavesTheFileItWouldReplace) {
  test_support::TempDir dir;
  const std::string source = dir.file("gone.pdf");
  const std::string target = dir.file("kept.pdf");
  for (const auto& [path, bytes] : {std::pair{source, "new"}, std::pair{target, "earlier"}}) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  ShareWindow window(std::vector<std::string>{source}, std::make_shared<RecordingLauncher>(),
                     [&](QWidget*, const QString&) { return QString::fromStdString(target); });
  // The source disappears after the window is built, so the save's copy fails and the earlier
  // content of the target must remain.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(source)));  // vanished before the save

  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  EXPECT_EQ(contents(target), "earlier");
  EXPECT_EQ(window.statusLabel()->text(), "The file could not be saved");
}

TEST(QtShareSheet, TheShareCompletesWhenItsWindowCloses) {
  platform::QtShareSheet sheet(std::make_shared<RecordingLauncher>());
  auto sharing = sheet.shareText("hello");
  // flushEvents lets the sheet create and show its window before the top-level widgets are
  // searched.
  foundation::flushEvents();
  ShareWindow* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* share = qobject_cast<ShareWindow*>(w); share && share->isVisible()) window = share;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // The share task is expected to finish once its window is rejected.
  window->reject();
  foundation::runUntilDone(std::move(sharing));
}
