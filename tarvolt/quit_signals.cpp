/*
 * Turns SIGTERM and SIGINT into calls on the event loop through a self-pipe. The handler writes
 * the signal number into a nonblocking socket pair watched by a QSocketNotifier, whose drain calls
 * onSignal_. It also writes the number into a separate watchdog pipe. A detached watchdog thread
 * blocks on that pipe, then gives the loop answerLimit to call taken(). It ends the process by the
 * signal's default action if that does not happen, or if the process still runs at quitLimit.
 */
#include "tarvolt/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace tarvolt {

namespace {

// Never destroyed: the watchdog may log while the process runs its exit.
const foundation::Log& kLog = *new foundation::Log("host", "QuitSignals");

int gWriteFd = -1;
int gWatchFd = -1;
constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int signal) {
  // write may change errno, and the handler can interrupt any code that reads it.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // Only write is used here because it may be called from a signal handler. Failures are ignored.
  [[maybe_unused]] auto loop = write(gWriteFd, &number, 1);
  [[maybe_unused]] auto watchdog = write(gWatchFd, &number, 1);
  errno = saved;
}

}  // namespace

struct QuitSignals::Watchdog {
  explicit Watchdog(Limits l) : limits(l) {
    if (pipe2(fds, O_CLOEXEC) != 0) throw foundation::Exception("Cannot create the watchdog pipe");
  }
  ~Watchdog() {
    close(fds[0]);
    close(fds[1]);
  }

  // The event loop has taken the signal.
  void taken() {
    std::lock_guard lock(mutex);
    signalTaken = true;
    changed.notify_all();
  }

  void stop() {
    const unsigned char none = 0;
    [[maybe_unused]] auto n = write(fds[1], &none, 1);
  }

  void run() {
    unsigned char number = 0;
    for (;;) {
      const ssize_t n = read(fds[0], &number, 1);
      // Signal numbers are never zero, so a zero byte can only come from stop().
      if (n == 1) break;
      if (n < 0 && errno == EINTR) continue;
      // End of file or any error other than EINTR ends the thread without acting.
      return;
    }
    if (number == 0) return;  // stopped before any signal
    const auto since = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex);
    if (!changed.wait_until(lock, since + limits.answerLimit, [this] { return signalTaken; }))
      end(number, "the event loop did not take it");
    // The predicate is always false, so this just sleeps until quitLimit, counted from the signal
    // and not from its answer. With the defaults, a process still alive 6000 ms after the signal
    // is ended.
    changed.wait_until(lock, since + limits.quitLimit, [] { return false; });
    end(number, "quitting did not end the process");
  }

  [[noreturn]] static void end(int number, const std::string& why) {
    kLog.warning("Ending at once on signal " + std::to_string(number) + ": " + why);
    ::signal(number, SIG_DFL);
    ::raise(number);
    // This is reached only if raising with the default action returns. For SIGTERM (15) the exit
    // code is 143.
    _exit(128 + number);
  }

  Limits limits;
  int fds[2] = {-1, -1};
  std::mutex mutex;
  std::condition_variable changed;
  bool signalTaken = false;
};

QuitSignals::QuitSignals(std::function<void(int)> handler)
    : QuitSignals(std::move(handler), Limits()) {}

QuitSignals::QuitSignals(std::function<void(int)> handler, Limits limits)
    : onSignal_(std::move(handler)), watchdog_(std::make_shared<Watchdog>(limits)) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
    throw foundation::Exception("Cannot create the signal pipe");
  // The thread holds its own shared_ptr, so the watchdog survives this object's destruction.
  std::thread([watchdog = watchdog_]() { watchdog->run(); }).detach();
  gWriteFd = fds_[1];
  gWatchFd = watchdog_->fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this]() { drain(); });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  for (int s : kSignals) signal(s, SIG_DFL);
  gWriteFd = -1;
  gWatchFd = -1;
  // After a signal the thread has already passed its read, so the zero byte changes nothing.
  watchdog_->stop();  // ignored once a signal came
  notifier_.reset();
  close(fds_[0]);
  close(fds_[1]);
}

void QuitSignals::drain() {
  unsigned char number = 0;
  // The socket is nonblocking, so read fails once it is empty and the loop ends. Several queued
  // signals each call onSignal_.
  while (read(fds_[0], &number, 1) == 1) {
    arrived_ = true;
    watchdog_->taken();
    onSignal_(number);
  }
}

bool QuitSignals::arrived() {
  drain();
  return arrived_;
}

}  // namespace tarvolt
