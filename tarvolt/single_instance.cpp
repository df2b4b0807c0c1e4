#include "tarvolt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include "foundation/log/log.h"
#include "platform/paths/private_files.h"

namespace tarvolt {

namespace {
const foundation::Log kLog("SingleInstance");
constexpr int kConnectMs = 1000;

// Ours alone: a real folder (no link) owned by us that no one else may
// write to; created 0700 when missing. tighten: made 0700 if it is not.
bool isPrivateFolder(const QString& folder, bool tighten) {
  try {
    platform::makePrivateFolder(QFile::encodeName(folder).toStdString(), tighten);
    return true;
  } catch (const platform::PrivateFileError&) {
    return false;
  }
}

// Holds an exclusive flock on a file for its lifetime.
class ClaimLock {
 public:
  explicit ClaimLock(const QString& path) {
    fd_ =
        open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~ClaimLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent,
                               std::shared_ptr<foundation::Clock> clock)
    : QObject(parent), folder_(std::move(folder)), clock_(std::move(clock)) {}

SingleInstance::~SingleInstance() {
  // The server takes its sockets along; they must not call back into us.
  for (QLocalSocket* socket : peers_) socket->disconnect(this);
  server_.reset();
}

QString SingleInstance::defaultFolder() {
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) runtime = QDir::tempPath() + "/tarvolt-" + QString::number(getuid());
  return runtime + "/tarvolt";
}

QString SingleInstance::socketPath() const { return folder_ + "/instance.sock"; }

bool SingleInstance::isAcceptedLink(const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  return url.isValid() && url.scheme().compare("tarvolt", Qt::CaseInsensitive) == 0;
}

QString SingleInstance::redacted(const QString& link) {
  QString shown = QUrl(link)
                      .adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                      .toString();
  if (shown.size() > kMaxLoggedLink) shown = shown.left(kMaxLoggedLink) + "...";
  return shown;
}

bool SingleInstance::prepareFolder() {
  // Someone else's folder, or a link planted in its place, must not hold our
  // socket. The parent (the runtime folder, or the fallback in the temporary
  // folder) is checked too, and the fallback is made ours.
  const QString parent = QFileInfo(folder_).path();
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const bool fallback = runtime.isEmpty() || QDir::cleanPath(runtime) != parent;
  return isPrivateFolder(parent, fallback) && isPrivateFolder(folder_, true);
}

bool SingleInstance::forward(const std::optional<QString>& link) {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  if (!socket.waitForConnected(kConnectMs)) return false;
  if (link) socket.write(link->toUtf8() + '\n');
  socket.flush();
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kConnectMs)) {
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectMs);
  if (link)
    kLog.info("Handed the link " + redacted(*link).toStdString() + " to the running instance");
  return true;
}

SingleInstance::Role SingleInstance::claim(const std::optional<QString>& link) {
  if (!prepareFolder()) {
    // Without a safe folder there is no guard; run rather than refuse to start.
    kLog.warning("Cannot prepare " + folder_.toStdString() +
                 "; running without the single-instance guard");
    return Role::primary;
  }
  // Held only while deciding: a later launch waits until the winner listens.
  ClaimLock lock(folder_ + "/instance.lock");
  if (!lock.held()) kLog.warning("Cannot lock " + folder_.toStdString() + "/instance.lock");
  return decide(link);
}

SingleInstance::Role SingleInstance::decide(const std::optional<QString>& link) {
  if (forward(link)) return Role::secondary;
  // Nobody answers, and under the lock no one else is starting to: the
  // socket file, if any, is left over from a crash.
  QLocalServer::removeServer(socketPath());
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (server_->listen(socketPath())) {
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return Role::primary;
  }
  server_.reset();
  kLog.warning("Cannot listen on " + socketPath().toStdString());
  return Role::primary;
}

void SingleInstance::dropPeer(QLocalSocket* socket) {
  if (peers_.erase(socket) == 0) return;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void SingleInstance::onConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (int(peers_.size()) >= kMaxPeers) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    peers_.insert(socket);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket]() { dropPeer(socket); });
    // A launch of ours writes its line and goes at once; one that lingers is not ours.
    clock_->singleShot(kPeerLimit, [this, socket = QPointer<QLocalSocket>(socket)]() {
      if (socket) dropPeer(socket);
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
      while (socket->canReadLine()) {
        const QString link = QString::fromUtf8(socket->readLine()).trimmed();
        if (link.isEmpty()) continue;
        if (!isAcceptedLink(link)) {
          kLog.warning("Ignored a forwarded text that is no tarvolt link");
          continue;
        }
        Q_EMIT linkReceived(link);
      }
      // A peer that never ends its line is not a launch of ours.
      if (socket->bytesAvailable() > kMaxLine) dropPeer(socket);
    });
  }
}

}  // namespace tarvolt
