/*
 * Tests QtUrlOpener with a generated shell script as the opener program, so each case can choose
 * the script's exit status and read back the arguments it received. The answer follows the exit
 * status, an opener still running when the wait ends counts as opened, and a missing program
 * counts as a failure.
 */
#include "platform/url_launcher/qt_url_opener.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace platform {
namespace {

using foundation::runUntilDone;
using namespace std::chrono_literals;

// Long enough that only the exit status can answer, however loaded the machine.
constexpr auto kPatient = std::chrono::minutes(2);

// Reads the whole file; a file not yet written gives an empty string, which the pid wait below
// relies on.
std::string contentOf(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stand-in for xdg-open: records its arguments one a line, then runs `then`.
std::string fakeOpener(const test_support::TempDir& dir, const std::string& then) {
  const std::string path = dir.file("opener");
  // $$ is the shell's pid, and a later exec keeps that pid, so it is also the pid of the command
  // run by `then`.
  std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir.file("args")
                      << "'\necho $$ > '" << dir.file("pid") << "'\n"
                      << then << "\n";
  // owner_all grants read, write and execute to the owner, which makes the script runnable.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST(QtUrlOpener, AnswersByTheOpenersExitStatus) {
  test_support::TempDir dir;
  // The space and the shell-like query check that the address is percent-encoded and passed
  // through intact.
  const QUrl url("https://example.org/a b?q=1;rm -rf x");
  {
    SCOPED_TRACE("no browser: the opener fails, and the line says so without the query");
    foundation::CapturingLogSink log;
    QtUrlOpener opener(QString::fromStdString(fakeOpener(dir, "exit 3")), kPatient);
    EXPECT_FALSE(runUntilDone(opener.openUrl(url)));
    EXPECT_EQ(contentOf(dir.file("args")), "https://example.org/a%20b?q=1;rm%20-rf%20x\n")
        << "the address is one argument, never a shell word";
    ASSERT_EQ(log.matching("could not open").size(), 1u);
    EXPECT_NE(log.matching("could not open")[0].message.find("ended with status 3"),
              std::string::npos);
    // The query must stay out of the log line, so "q=1" may not appear.
    EXPECT_EQ(log.matching("could not open")[0].message.find("q=1"), std::string::npos);
  }
  {
    SCOPED_TRACE("a browser took it");
    QtUrlOpener opener(QString::fromStdString(fakeOpener(dir, "exit 0")), kPatient);
    EXPECT_TRUE(runUntilDone(opener.openUrl(url)));
  }
  {
    SCOPED_TRACE("no opener at all");
    // Points at a file that is never created.
    QtUrlOpener opener(QString::fromStdString(dir.file("missing")), kPatient);
    EXPECT_FALSE(runUntilDone(opener.openUrl(url)));
  }
}

// Waited for on a thread of its own: a blocking wait would hold this test for a minute.
TEST(QtUrlOpener, AnOpenerThatKeepsItsBrowserInTheForegroundHasOpened) {
  test_support::TempDir dir;
  // A 50 ms wait against a 60 s sleep means the wait ends long before the opener exits, and that
  // must count as success.
  QtUrlOpener opener(QString::fromStdString(fakeOpener(dir, "exec sleep 60")), 50ms);
  EXPECT_TRUE(runUntilDone(opener.openUrl(QUrl("https://example.org"))));
  // The script may write its pid after openUrl has returned, so the test waits for the file before
  // reading it.
  ASSERT_TRUE(test_support::waitUntil([&] { return !contentOf(dir.file("pid")).empty(); }));
  ::kill(std::stoi(contentOf(dir.file("pid"))), SIGTERM);
}

}  // namespace
}  // namespace platform
