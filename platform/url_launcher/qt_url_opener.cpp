/*
 * Starts the opener program with the address as its only argument. The answer is settled by
 * whichever comes first: the program's exit or the hand-over timer. The exit is reported from a
 * detached waiter thread and posted back to the UI thread. The timer counts a still-running opener
 * as a success.
 */
#include "platform/url_launcher/qt_url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "foundation/async/completion.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "foundation/text/redacted_link.h"

extern char** environ;

namespace platform {

namespace {

const foundation::Log kLog("links", "UrlOpener");

// E.g. an opener that exits with 3 reads "ended with status 3".
std::string exitText(int status) {
  if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
  return "ended";
}

}  // namespace

QCoro::Task<bool> QtUrlOpener::openUrl(QUrl url) {
  const std::string program = program_.toStdString();
  const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
  // Only the redacted form of the address goes into the log.
  const std::string shown = foundation::redactedLink(address);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()),
                             nullptr};
  pid_t pid = 0;
  if (const int err = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
      err != 0) {
    kLog.warning("Cannot start " + program + " to open " + shown + ": " + std::strerror(err));
    co_return false;
  }

  // Settled on the UI thread, by the opener's exit or by the hand-over wait,
  // whichever comes first: inline, as each already runs on a turn of its own.
  auto outcome = std::make_shared<foundation::InlineCompletion<bool>>();
  std::thread([pid, outcome, program, shown] {
    int status = 0;
    // Retried only when interrupted by a signal; the thread blocks until the child exits.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool opened = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    foundation::post([outcome, opened, status, program, shown] {
      // Logged only when the timer has not already settled the answer as opened.
      if (!opened && !outcome->isDone())
        kLog.warning(program + " could not open " + shown + ": it " + exitText(status));
      outcome->complete(opened);
    });
  }).detach();
  QTimer::singleShot(handOverWait_, [outcome] { outcome->complete(true); });
  const bool opened = co_await *outcome;
  co_return opened;
}

}  // namespace platform
