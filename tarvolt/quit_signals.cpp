#include "tarvolt/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>

#include "foundation/errors/exception.h"

namespace tarvolt {

namespace {

int gWriteFd = -1;
constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] auto n = write(gWriteFd, &number, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> handler) : onSignal_(std::move(handler)) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
    throw foundation::Exception("Cannot create the signal pipe");
  gWriteFd = fds_[1];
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
  notifier_.reset();
  close(fds_[0]);
  close(fds_[1]);
}

void QuitSignals::drain() {
  unsigned char number = 0;
  while (read(fds_[0], &number, 1) == 1) onSignal_(number);
}

}  // namespace tarvolt
