#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tarvolt {

// Turns SIGTERM and SIGINT into a call on the event loop (a self-pipe: the
// handler only writes the signal number), so the process quits the normal
// way: the state store drains and the socket file goes. One at a time; the
// default handling comes back when it is destroyed.
class QuitSignals : public QObject {
  Q_OBJECT
 public:
  explicit QuitSignals(std::function<void(int signal)> onSignal);
  ~QuitSignals() override;

 private:
  void drain();

  std::function<void(int)> onSignal_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tarvolt
