#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "tarvolt/link_receipt.h"

class QThread;

namespace tarvolt {

// One running host per user: the first launch listens on a user-only local
// socket in the runtime folder; later launches hand it their link and end.
// The claim is decided under an exclusive lock on "instance.lock", so of two
// launches at the same moment exactly one listens.
//
// The socket speaks lines: a launch sends its link (or an empty line when it
// has none) and reads one answer per line: "ok" once the link was taken (an
// empty line: the instance runs), "busy" when it was not taken now (try
// again), "refused" for a text that is no link of ours. The socket is served
// on a thread of its own, so connections never hold up the UI thread; only
// complete links reach it. Made and used on the UI thread.
class SingleInstance : public QObject {
 public:
  enum class Role {
    primary,      // listens now: this launch runs the application
    secondary,    // the running instance took the link: end
    undelivered,  // an instance runs but did not take the link: end with an error
    lockHeld,     // another process kept the claim lock past lockLimit: end with an error
    interrupted,  // a quit was asked for while waiting: end without one
  };

  struct Limits {
    // A peer must have sent its lines by then (one waiting for its answers
    // stays until they are written).
    std::chrono::milliseconds peerLimit{3000};
    // How long a launch waits for the running instance to take its link;
    // the instance may still be starting.
    std::chrono::milliseconds answerLimit{15000};
    // How long a refused launch keeps trying.
    std::chrono::milliseconds retryLimit{5000};
    // How long a launch waits for the claim lock that another process holds: deciding takes
    // moments, so a longer hold is a launch that hangs.
    std::chrono::milliseconds lockLimit{5000};
  };

  static constexpr int kMaxPeers = 8;
  static constexpr int kMaxLinesPerPeer = 4;
  static constexpr qint64 kMaxLine = 64 * 1024;
  // Logged links are cut to this many characters.
  static constexpr int kMaxLoggedLink = 200;

  // Takes the links handed over to the primary, on this object's thread.
  using LinkHandler = std::function<void(const QString& link, LinkReceipt receipt)>;

  // folder: where the socket lives (by default <runtime folder>/tarvolt).
  explicit SingleInstance(QString folder = defaultFolder());
  SingleInstance(QString folder, Limits limits);
  ~SingleInstance() override;

  // Becomes the primary instance, or hands the link to the one running. A link that cannot be
  // handed over (no tarvolt link, or longer than a line may be) only asks whether one runs.
  Role claim(const std::optional<QString>& link);
  // Why the running instance did not take the link, after a claim that was undelivered.
  const QString& refusal() const { return refusal_; }
  // Links that arrive while there is no handler are answered "busy".
  void setLinkHandler(LinkHandler handler) { handler_ = std::move(handler); }
  // Asked throughout the claim's waits (the lock, the running instance's answer, the retries);
  // once it says yes the claim ends as interrupted.
  void setQuitRequested(std::function<bool()> quitRequested) {
    quitRequested_ = std::move(quitRequested);
  }

  QString socketPath() const;
  QString lockPath() const;
  const Limits& limits() const { return limits_; }
  // $XDG_RUNTIME_DIR/tarvolt, else <temp>/tarvolt-<uid>/tarvolt.
  static QString defaultFolder();
  int connectedPeers() const;
  // The thread that serves the socket; none before the claim made us primary.
  QThread* serverThread() const { return thread_.get(); }

  // Only "tarvolt:" links are taken from the command line or the socket.
  static bool isAcceptedLink(const QString& link);
  // The link without its query and fragment, which carry sign-in codes, cut
  // to kMaxLoggedLink characters, its control characters escaped: the form
  // every log line and message shows.
  static QString redacted(const QString& link);

 private:
  class Server;
  struct ServerRef;
  enum class Attempt;

  bool prepareFolder();
  Role decide(const std::optional<QString>& link);
  Attempt handOver(const QByteArray& line) const;
  Attempt handOverOnce(const QByteArray& line) const;
  bool quitRequested() const { return quitRequested_ && quitRequested_(); }
  bool listen();
  void take(const QString& link, LinkReceipt receipt);

  QString folder_;
  Limits limits_;
  QString refusal_;
  LinkHandler handler_;
  std::function<bool()> quitRequested_;
  std::unique_ptr<QThread> thread_;
  Server* server_ = nullptr;  // lives on thread_
  std::shared_ptr<ServerRef> ref_;
};

}  // namespace tarvolt
