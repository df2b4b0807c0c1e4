#include <gtest/gtest.h>
#include <QApplication>
#include <QProcess>
#include <QPushButton>

#include "foundation/async/event_loop.h"
#include "platform/share/qt_share_sheet.h"
#include "platform/share/share_window.h"
#include "tests/e2e/e2e_support.h"
#include "tests/fakes/recording_launcher.h"

namespace {

using test_fakes::RecordingLauncher;

bool clickOn(QWidget* w) { return e2e::clickAt(w->mapToGlobal(w->rect().center())); }

QString clipboardText() {
  QProcess xclip;
  xclip.start("xclip", {"-selection", "clipboard", "-o"});
  // The event loop runs meanwhile: this process owns the selection and must answer.
  e2e::waitUntil([&]() { return xclip.state() == QProcess::NotRunning; });
  return QString::fromUtf8(xclip.readAllStandardOutput());
}

platform::ShareWindow* openShareWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* share = qobject_cast<platform::ShareWindow*>(w); share && share->isVisible())
      return share;
  return nullptr;
}

}  // namespace

TEST(ShareE2e, TheShareWindowCopiesToTheDesktopClipboardAndTheShareEndsWhenItCloses) {
  auto launcher = std::make_shared<RecordingLauncher>();
  platform::QtShareSheet sheet(launcher);
  auto sharing = sheet.shareText("https://example.org/shared?x=1&y=2");
  platform::ShareWindow* window = nullptr;
  ASSERT_TRUE(e2e::waitUntil([&]() { return (window = openShareWindow()) != nullptr; }));
  const auto id = window->winId();
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == id; }));
  EXPECT_TRUE(e2e::netWmState(id).contains("_NET_WM_STATE_ABOVE")) << "above the overlay";
  e2e::screenshot("share_window_text");

  ASSERT_TRUE(clickOn(window->copyButton()));
  EXPECT_TRUE(
      e2e::waitUntil([&]() { return clipboardText() == "https://example.org/shared?x=1&y=2"; }));

  ASSERT_TRUE(clickOn(window->emailButton()));
  ASSERT_TRUE(e2e::waitUntil([&]() { return !launcher->started.empty(); }));
  EXPECT_EQ(
      launcher->commandLine(0),
      (QStringList{"xdg-open", "mailto:?body=https%3A%2F%2Fexample.org%2Fshared%3Fx%3D1%26y%3D2"}));

  QPushButton* close = nullptr;
  for (auto* b : window->findChildren<QPushButton*>())
    if (b->text() == "Close") close = b;
  ASSERT_TRUE(close);
  ASSERT_TRUE(clickOn(close));
  foundation::runUntilDone(std::move(sharing));
}
