#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tarvolt {

// Turns SIGTERM and SIGINT into a call on the event loop (a self-pipe: the
// handler only writes the signal number), so the process quits the normal
// way: the state store drains and the socket file goes.
//
// The UI thread can be held up where we cannot reach it: its first
// connection to the session bus (the toolkit's accessibility bridge, when
// the event loop first runs) blocks until the bus answers, and without a bus
// the bus library first starts one. So a watchdog thread ends the process
// by the signal's default action when the event loop has not taken the
// signal within answerLimit, or the process still runs quitLimit after it.
// Once a signal came, the watchdog outlives this object: the process is
// quitting, and the destructors after it are guarded too. One at a time;
// the default handling comes back when it is destroyed. UI thread only.
class QuitSignals : public QObject {
  Q_OBJECT
 public:
  struct Limits {
    std::chrono::milliseconds answerLimit{2000};
    // Beyond the state store's drain at quit (at most 3 s).
    std::chrono::milliseconds quitLimit{6000};
  };

  explicit QuitSignals(std::function<void(int signal)> onSignal);
  QuitSignals(std::function<void(int signal)> onSignal, Limits limits);
  ~QuitSignals() override;

  // For waits before the event loop runs: takes a signal that came as the event loop would
  // (onSignal runs), and says whether one has come since this object was made.
  bool arrived();

 private:
  struct Watchdog;

  void drain();

  std::function<void(int)> onSignal_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  std::shared_ptr<Watchdog> watchdog_;
  bool arrived_ = false;
};

}  // namespace tarvolt
