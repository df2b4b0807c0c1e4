#include "tarvolt/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

#include "foundation/log/log.h"

namespace tarvolt {

namespace {
const foundation::Log kLog("SingleInstance");
constexpr int kConnectMs = 1000;
constexpr qint64 kMaxMessage = 64 * 1024;
}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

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
  return QUrl(link)
      .adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
      .toString();
}

bool SingleInstance::prepareFolder() {
  const QByteArray path = QFile::encodeName(folder_);
  QDir().mkpath(QFileInfo(folder_).path());
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  // Someone else's folder, or a link planted in its place, must not hold our socket.
  struct stat st {};
  if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return false;
  if ((st.st_mode & 0777) != 0700 && chmod(path.constData(), 0700) != 0) return false;
  return true;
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
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (forward(link)) return Role::secondary;
    // Nobody answers: the socket file, if any, is left over from a crash.
    QLocalServer::removeServer(socketPath());
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(socketPath())) {
      connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::onConnection);
      return Role::primary;
    }
    // Another launch won the race; hand it the link instead.
    server_.reset();
  }
  kLog.warning("Cannot listen on " + socketPath().toStdString());
  return Role::primary;
}

void SingleInstance::onConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
      if (socket->bytesAvailable() > kMaxMessage) socket->abort();
    });
  }
}

}  // namespace tarvolt
