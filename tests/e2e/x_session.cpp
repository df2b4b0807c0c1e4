#include "tests/e2e/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace {

pid_t spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Polls until the window manager has announced itself on the root window.
bool waitForWindowManager(const std::string& display, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Display* d = XOpenDisplay(display.c_str())) {
      Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      bool ready = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &after, &data) == Success &&
                   count == 1;
      if (data) XFree(data);
      XCloseDisplay(d);
      if (ready) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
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
  while (poll(&p, 1, 20000) > 0) {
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
  session->windowManager_ = spawn({"openbox", "--sm-disable"});
  if (session->windowManager_ < 0 || !waitForWindowManager(session->display_, 20000)) {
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
