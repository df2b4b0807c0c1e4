#include "tarvolt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "foundation/log/log.h"
#include "foundation/text/escaped_controls.h"
#include "foundation/text/redacted_link.h"
#include "platform/paths/private_files.h"

namespace tarvolt {

namespace {
const foundation::Log kLog("host", "SingleInstance");
constexpr int kConnectMs = 1000;
constexpr unsigned long kRetryPauseMs = 100;
constexpr qint64 kQuietMs = 1000;
// How often a wait looks whether to give up: a quit asked for ends it this soon.
constexpr qint64 kPollMs = 50;
const QByteArray kTaken = "ok";
const QByteArray kBusy = "busy";
const QByteArray kRefused = "refused";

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

// An exclusive flock on a file, held from take() until destruction.
class ClaimLock {
 public:
  enum class Outcome { held, timedOut, interrupted, unusable };

  // flock cannot wait for a bounded time, nor notice a quit asked for meanwhile: it is tried
  // again every kPollMs until the limit.
  Outcome take(const QString& path, std::chrono::milliseconds limit,
               const std::function<bool()>& quitRequested) {
    fd_ =
        open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return Outcome::unusable;
    QElapsedTimer waited;
    waited.start();
    bool said = false;
    for (;;) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return Outcome::held;
      if (errno != EWOULDBLOCK && errno != EINTR) return release(Outcome::unusable);
      if (quitRequested()) return release(Outcome::interrupted);
      if (waited.hasExpired(limit.count())) return release(Outcome::timedOut);
      if (!said && waited.elapsed() >= kQuietMs) {
        kLog.info("Waiting for another process to let go of " + path.toStdString());
        said = true;
      }
      QThread::msleep(kPollMs);
    }
  }
  ~ClaimLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }

 private:
  Outcome release(Outcome outcome) {
    close(fd_);
    fd_ = -1;
    return outcome;
  }
  int fd_ = -1;
};

}  // namespace

enum class SingleInstance::Attempt {
  taken,        // answered "ok"
  refused,      // busy, or closed before answering: worth another try
  rejected,     // refused for good
  noInstance,   // nobody listens
  unanswered,   // connected, but no answer in time
  interrupted,  // a quit was asked for meanwhile
};

// Posts work to the server from any thread, until the server has stopped.
struct SingleInstance::ServerRef {
  std::mutex mutex;
  Server* server = nullptr;
  void post(std::function<void(Server&)> work);
  void reset() {
    std::lock_guard lock(mutex);
    server = nullptr;
  }
};

// Serves the socket on its own thread. Every line gets one answer, written
// in line order; a link's answer waits until the UI thread has decided.
class SingleInstance::Server : public QObject {
 public:
  using Deliver = std::function<void(const QString& link, LinkReceipt receipt)>;

  Server(Limits limits, std::shared_ptr<ServerRef> ref, Deliver deliver)
      : limits_(limits), ref_(std::move(ref)), deliver_(std::move(deliver)) {}

  bool listen(const QString& path) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
      delete server_;
      server_ = nullptr;
      return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this]() { onConnection(); });
    return true;
  }

  void stop() {
    while (!peers_.empty()) drop(peers_.begin()->first);
    delete server_;
    server_ = nullptr;
  }

  void answer(std::uint64_t id, const std::shared_ptr<std::optional<QByteArray>>& slot,
              const QByteArray& text) {
    *slot = text;
    flush(id);
  }

  std::atomic<int> peerCount{0};

 private:
  struct Peer : QObject {
    QLocalSocket* socket = nullptr;
    QTimer limit{this};
    int lines = 0;
    bool expired = false;
    bool full = false;  // read all the lines it may send
    std::deque<std::shared_ptr<std::optional<QByteArray>>> answers;
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
  };

  void onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      if (int(peers_.size()) >= kMaxPeers) {
        socket->write(kBusy + '\n');
        socket->flush();
        socket->abort();
        socket->deleteLater();
        continue;
      }
      const std::uint64_t id = nextId_++;
      auto* peer = new Peer();
      peer->socket = socket;
      peers_.emplace(id, peer);
      peerCount = int(peers_.size());
      peer->limit.setSingleShot(true);
      connect(&peer->limit, &QTimer::timeout, this, [this, id]() { expire(id); });
      peer->limit.start(limits_.peerLimit);
      connect(socket, &QLocalSocket::disconnected, this, [this, id]() { drop(id); });
      connect(socket, &QLocalSocket::readyRead, this, [this, id]() { read(id); });
      read(id);
    }
  }

  Peer* find(std::uint64_t id) {
    auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : it->second;
  }

  void read(std::uint64_t id) {
    Peer* peer = find(id);
    if (!peer || peer->full) return;
    while (peer->lines < kMaxLinesPerPeer && peer->socket->canReadLine()) {
      const QByteArray line = peer->socket->readLine().trimmed();
      ++peer->lines;
      auto slot = std::make_shared<std::optional<QByteArray>>();
      peer->answers.push_back(slot);
      if (line.isEmpty()) {
        *slot = kTaken;  // a launch without a link only asks whether we run
        continue;
      }
      const QString link = QString::fromUtf8(line);
      if (!isAcceptedLink(link)) {
        kLog.warning("Ignored a forwarded text that is no tarvolt link");
        *slot = kRefused;
        continue;
      }
      deliver_(link, receiptFor(id, slot, peer->gone));
    }
    if (peer->lines >= kMaxLinesPerPeer) {
      peer->full = true;  // it ends once answered
    } else if (peer->socket->bytesAvailable() > kMaxLine) {
      drop(id);  // a peer that never ends its line is not a launch of ours
      return;
    }
    flush(id);
  }

  LinkReceipt receiptFor(std::uint64_t id, std::shared_ptr<std::optional<QByteArray>> slot,
                         std::shared_ptr<std::atomic<bool>> gone) {
    auto post = [ref = ref_, id, slot](const QByteArray& text) {
      ref->post([id, slot, text](Server& server) { server.answer(id, slot, text); });
    };
    return LinkReceipt(
        [gone, post]() {
          if (*gone) return false;  // the launch gave up and reports the link as lost
          post(kTaken);
          return true;
        },
        [post]() { post(kBusy); });
  }

  void flush(std::uint64_t id) {
    Peer* peer = find(id);
    if (!peer) return;
    while (!peer->answers.empty() && peer->answers.front()->has_value()) {
      peer->socket->write(**peer->answers.front() + '\n');
      peer->answers.pop_front();
    }
    peer->socket->flush();
    // May drop the peer at once.
    if (peer->answers.empty() && (peer->full || peer->expired))
      peer->socket->disconnectFromServer();
  }

  void expire(std::uint64_t id) {
    Peer* peer = find(id);
    if (!peer) return;
    peer->expired = true;
    if (peer->answers.empty()) drop(id);
  }

  void drop(std::uint64_t id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Peer* peer = it->second;
    peers_.erase(it);
    peerCount = int(peers_.size());
    *peer->gone = true;
    peer->socket->disconnect(this);
    peer->socket->abort();
    peer->socket->deleteLater();
    peer->limit.stop();
    peer->deleteLater();
  }

  Limits limits_;
  std::shared_ptr<ServerRef> ref_;
  Deliver deliver_;
  QLocalServer* server_ = nullptr;
  std::map<std::uint64_t, Peer*> peers_;
  std::uint64_t nextId_ = 0;
};

void SingleInstance::ServerRef::post(std::function<void(Server&)> work) {
  std::lock_guard lock(mutex);
  if (!server) return;
  QMetaObject::invokeMethod(
      server, [server = server, work = std::move(work)]() { work(*server); }, Qt::QueuedConnection);
}

SingleInstance::SingleInstance(QString folder) : SingleInstance(std::move(folder), Limits()) {}

SingleInstance::SingleInstance(QString folder, Limits limits)
    : folder_(std::move(folder)), limits_(limits) {}

SingleInstance::~SingleInstance() {
  if (!server_) return;
  ref_->reset();
  QMetaObject::invokeMethod(
      server_, [server = server_]() { server->stop(); }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete server_;
}

int SingleInstance::connectedPeers() const { return server_ ? server_->peerCount.load() : 0; }

QString SingleInstance::defaultFolder() {
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) runtime = QDir::tempPath() + "/tarvolt-" + QString::number(getuid());
  return runtime + "/tarvolt";
}

QString SingleInstance::socketPath() const { return folder_ + "/instance.sock"; }

QString SingleInstance::lockPath() const { return folder_ + "/instance.lock"; }

bool SingleInstance::isAcceptedLink(const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  return url.isValid() && url.scheme().compare("tarvolt", Qt::CaseInsensitive) == 0;
}

QString SingleInstance::redacted(const QString& link) {
  const QUrl url(link);
  // A link QUrl cannot parse is shown too, cut by the same rule as text.
  QString shown =
      url.isValid()
          ? url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString()
          : QString::fromStdString(foundation::redactedLink(link.toStdString()));
  if (shown.size() > kMaxLoggedLink) shown = shown.left(kMaxLoggedLink) + "...";
  return QString::fromStdString(foundation::escapedControls(shown.toStdString()));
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

SingleInstance::Role SingleInstance::claim(const std::optional<QString>& link) {
  if (!prepareFolder()) {
    // Without a safe folder there is no guard; run rather than refuse to start.
    kLog.warning("Cannot prepare " + folder_.toStdString() +
                 "; running without the single-instance guard");
    return Role::primary;
  }
  // Held only while deciding: a later launch waits until the winner listens.
  ClaimLock lock;
  switch (lock.take(lockPath(), limits_.lockLimit, [this] { return quitRequested(); })) {
    case ClaimLock::Outcome::held:
      break;
    case ClaimLock::Outcome::unusable:
      kLog.warning("Cannot lock " + lockPath().toStdString());
      break;
    case ClaimLock::Outcome::timedOut:
      kLog.warning("Gave up waiting for " + lockPath().toStdString() +
                   ": another process holds it");
      return Role::lockHeld;
    case ClaimLock::Outcome::interrupted:
      return Role::interrupted;
  }
  return decide(link);
}

SingleInstance::Attempt SingleInstance::handOverOnce(const QByteArray& line) const {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  if (!socket.waitForConnected(kConnectMs)) {
    // No file, or a file nobody listens on (left by a crash); anything else
    // (a full backlog) means someone listens but cannot take us now.
    const auto error = socket.error();
    return error == QLocalSocket::ServerNotFoundError ||
                   error == QLocalSocket::ConnectionRefusedError
               ? Attempt::noInstance
               : Attempt::refused;
  }
  socket.write(line + '\n');
  socket.flush();
  QElapsedTimer waited;
  waited.start();
  bool said = false;
  while (!socket.canReadLine()) {
    if (socket.state() != QLocalSocket::ConnectedState) return Attempt::refused;
    if (quitRequested()) return Attempt::interrupted;
    const qint64 left = limits_.answerLimit.count() - waited.elapsed();
    if (left <= 0) return Attempt::unanswered;
    if (!said && waited.elapsed() >= kQuietMs) {
      // It may still be starting; whoever watches should know why we wait.
      kLog.info("Waiting for the running instance to answer");
      said = true;
    }
    socket.waitForReadyRead(int(std::min<qint64>(left, kPollMs)));
  }
  const QByteArray answer = socket.readLine().trimmed();
  socket.disconnectFromServer();
  if (answer == kTaken) return Attempt::taken;
  if (answer == kBusy) return Attempt::refused;
  return Attempt::rejected;
}

SingleInstance::Attempt SingleInstance::handOver(const QByteArray& line) const {
  QElapsedTimer retrying;  // from the first refusal
  for (;;) {
    const Attempt attempt = handOverOnce(line);
    if (attempt != Attempt::refused) return attempt;
    if (!retrying.isValid())
      retrying.start();
    else if (retrying.hasExpired(limits_.retryLimit.count()))
      return attempt;
    if (quitRequested()) return Attempt::interrupted;
    QThread::msleep(kRetryPauseMs);
  }
}

SingleInstance::Role SingleInstance::decide(const std::optional<QString>& link) {
  refusal_.clear();
  QString unfit;
  if (link && !isAcceptedLink(*link))
    unfit = "it is not a tarvolt: link";
  else if (link && link->toUtf8().size() > kMaxLine)
    unfit = QString("it is longer than %1 bytes").arg(kMaxLine);
  const bool handing = link && unfit.isEmpty();
  const Attempt attempt = handOver(handing ? link->toUtf8() : QByteArray());
  if (attempt == Attempt::interrupted) return Role::interrupted;
  if (attempt == Attempt::taken) {
    if (!link) return Role::secondary;
    if (handing) {
      kLog.info("Handed the link " + redacted(*link).toStdString() + " to the running instance");
      return Role::secondary;
    }
    refusal_ = unfit;
  } else if (attempt != Attempt::noInstance) {
    const QString later = ", so the link was not delivered. Open it again in a moment";
    refusal_ = attempt == Attempt::rejected ? QString("the running instance refused it")
               : attempt == Attempt::unanswered
                   ? "the running instance did not answer in time" + later
                   : "the running instance is busy" + later;
  }
  if (attempt != Attempt::noInstance) {
    kLog.warning(link ? "The running instance did not take the link " +
                            redacted(*link).toStdString() + ": " + refusal_.toStdString()
                      : std::string("The running instance does not answer"));
    return Role::undelivered;
  }
  // Nobody answers, and under the lock no one else is starting to: the
  // socket file, if any, is left over from a crash.
  QLocalServer::removeServer(socketPath());
  if (!listen()) kLog.warning("Cannot listen on " + socketPath().toStdString());
  return Role::primary;
}

bool SingleInstance::listen() {
  ref_ = std::make_shared<ServerRef>();
  thread_ = std::make_unique<QThread>();
  thread_->setObjectName("SingleInstance");
  server_ = new Server(limits_, ref_, [this](const QString& link, LinkReceipt receipt) {
    QMetaObject::invokeMethod(
        this, [this, link, receipt]() { take(link, receipt); }, Qt::QueuedConnection);
  });
  server_->moveToThread(thread_.get());
  thread_->start();
  {
    std::lock_guard lock(ref_->mutex);
    ref_->server = server_;
  }
  bool listening = false;
  QMetaObject::invokeMethod(
      server_, [this, &listening]() { listening = server_->listen(socketPath()); },
      Qt::BlockingQueuedConnection);
  return listening;
}

void SingleInstance::take(const QString& link, LinkReceipt receipt) {
  if (handler_)
    handler_(link, std::move(receipt));
  else
    receipt.drop();
}

}  // namespace tarvolt
