#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <set>

#include "foundation/async/clock.h"

class QLocalServer;
class QLocalSocket;

namespace tarvolt {

// One running host per user: the first launch listens on a user-only local
// socket in the runtime folder; later launches hand it their link and end.
// The claim is decided under an exclusive lock on "instance.lock", so of two
// launches at the same moment exactly one listens.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role { primary, secondary };

  // A peer must have ended its line by then; at most kMaxPeers at once.
  static constexpr foundation::Duration kPeerLimit = std::chrono::seconds(3);
  static constexpr int kMaxPeers = 8;
  static constexpr qint64 kMaxLine = 64 * 1024;
  // Logged links are cut to this many characters.
  static constexpr int kMaxLoggedLink = 200;

  // folder: where the socket lives (by default <runtime folder>/tarvolt).
  explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr,
                          std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~SingleInstance() override;

  // Becomes the primary instance, or forwards the link to the one running.
  Role claim(const std::optional<QString>& link);

  QString socketPath() const;
  // $XDG_RUNTIME_DIR/tarvolt, else <temp>/tarvolt-<uid>/tarvolt.
  static QString defaultFolder();
  int connectedPeers() const { return int(peers_.size()); }

  // Only "tarvolt:" links are taken from the command line or the socket.
  static bool isAcceptedLink(const QString& link);
  // The link without its query and fragment, which carry sign-in codes, cut
  // to kMaxLoggedLink characters.
  static QString redacted(const QString& link);

 Q_SIGNALS:
  void linkReceived(const QString& link);

 private:
  bool prepareFolder();
  bool forward(const std::optional<QString>& link);
  Role decide(const std::optional<QString>& link);
  void onConnection();
  void dropPeer(QLocalSocket* socket);

  QString folder_;
  std::shared_ptr<foundation::Clock> clock_;
  std::unique_ptr<QLocalServer> server_;
  std::set<QLocalSocket*> peers_;
};

}  // namespace tarvolt
