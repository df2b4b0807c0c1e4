#include "tests/e2e/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace e2e {

namespace {

// Generous: on a loaded machine Xvfb and openbox can take many seconds to come up.
constexpr int kStartMs = 60000;
// Set on the root window once the window manager handles events.
constexpr const char* kStartedMark = "_TARVOLT_E2E_WM_STARTED";

pid_t spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Waits, without polling, until the child has ended (and reaps it) or the time is up.
bool waitForExit(pid_t pid, int timeoutMs) {
  const int fd = int(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  const bool ended = poll(&p, 1, timeoutMs) > 0;
  close(fd);
  return ended && waitpid(pid, nullptr, 0) == pid;
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!waitForExit(pid, 10000)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

bool windowManagerAnnounced(Display* d, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool ready = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_CARDINAL,
                                        &type, &format, &count, &after, &data) == Success &&
                     count == 1;
  if (data) XFree(data);
  return ready;
}

// Waits until the window manager's startup command has marked the root
// window, woken by each change of the root's properties. Not its own
// announcement: openbox makes that before it handles events, and a window
// mapped in between may never be managed.
bool waitForWindowManager(const std::string& display, int timeoutMs) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
  const Atom check = XInternAtom(d, kStartedMark, False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool ready = windowManagerAnnounced(d, check);
  while (!ready) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    if (XPending(d) == 0 && poll(&p, 1, int(left.count())) <= 0) break;
    while (XPending(d)) {
      XEvent event;
      XNextEvent(d, &event);
    }
    ready = windowManagerAnnounced(d, check);
  }
  XCloseDisplay(d);
  return ready;
}

XSession* currentSession = nullptr;

}  // namespace

XSession* XSession::current() { return currentSession; }

void XSession::pauseWindowManager() {
  if (windowManager_ > 0) kill(windowManager_, SIGSTOP);
}

void XSession::resumeWindowManager() {
  if (windowManager_ > 0) kill(windowManager_, SIGCONT);
}

std::unique_ptr<XSession> XSession::start(std::string& error) {
  std::unique_ptr<XSession> session(new XSession);
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return nullptr;
  }
  // Xvfb picks a free display itself and writes its number to the pipe.
  session->xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                          "1280x800x24", "-nolisten", "tcp", "-noreset"});
  close(fds[1]);
  if (session->xvfb_ < 0) {
    close(fds[0]);
    error = "cannot start Xvfb";
    return nullptr;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, kStartMs) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    error = "Xvfb did not report a display";
    return nullptr;
  }
  session->display_ = ":" + number;
  setenv("DISPLAY", session->display_.c_str(), 1);
  session->windowManager_ =
      spawn({"openbox", "--sm-disable", "--startup",
             std::string("xprop -root -f ") + kStartedMark + " 32c -set " + kStartedMark + " 1"});
  if (session->windowManager_ < 0 || !waitForWindowManager(session->display_, kStartMs)) {
    error = "openbox did not start";
    return nullptr;
  }
  currentSession = session.get();
  return session;
}

XSession::~XSession() {
  if (currentSession == this) currentSession = nullptr;
  resumeWindowManager();
  stop(windowManager_);
  stop(xvfb_);
}

}  // namespace e2e
