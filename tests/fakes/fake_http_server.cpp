/*
 * Runs a small HTTP/1.1 responder for tests: a QTcpServer listens on a loopback port, each
 * connection buffers its bytes until takeHttpRequest can cut a whole request off the front, and
 * that request is recorded and then answered with the current status and body or with a handler's
 * answer. The setters, requests() and the server's thread share one mutex, so a test may change
 * the script while the server runs. With its own thread, start and teardown run on that thread
 * through blocking calls, so the port is known as soon as the constructor returns.
 */
#include "tests/fakes/fake_http_server.h"

#include <QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <mutex>

#include "foundation/async/event_loop.h"

namespace test_support {

// An absent header yields an empty string, the same as a header sent with an empty value.
std::string RecordedHttpRequest::header(const std::string& lowerCaseName) const {
  auto it = headers.find(lowerCaseName);
  return it == headers.end() ? std::string() : it->second;
}

std::optional<RecordedHttpRequest> takeHttpRequest(QByteArray& buffer) {
  // The header block ends at the first blank line; until it arrives nothing is consumed and the
  // buffer is kept for the next read.
  const int headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return std::nullopt;
  RecordedHttpRequest request;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  // Lines are split on '\n' only, so each still ends in '\r', which trimmed() drops; "GET /a?b=1
  // HTTP/1.1" gives method "GET" and target "/a?b=1", and missing parts become empty through
  // value().
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request.method = requestLine.value(0).toStdString();
  request.target = requestLine.value(1).toStdString();
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    // Lines with no colon, or with one in the first position, are skipped.
    if (colon <= 0) continue;
    // Names are lower-cased, and a header sent twice keeps its last value.
    request.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
        lines[i].mid(colon + 1).trimmed().toStdString();
  }
  // A missing or non-numeric Content-Length reads as 0, so the body is taken as empty.
  const int length = QByteArray::fromStdString(request.header("content-length")).toInt();
  // For example, headers ending at offset 40 with Content-Length 5 need 49 bytes; with fewer, the
  // body is still arriving and the buffer is left untouched.
  if (buffer.size() < headerEnd + 4 + length) return std::nullopt;
  request.body = buffer.mid(headerEnd + 4, length);
  // Only this request is removed, so bytes of a following request stay in the buffer.
  buffer.remove(0, headerEnd + 4 + length);
  return request;
}

// Every field above the thread pointers is guarded by mutex except port, which start writes once
// before the constructor returns.
struct FakeHttpServer::Impl {
  mutable std::mutex mutex;
  std::vector<RecordedHttpRequest> requests;
  int status = 200;
  QByteArray body;
  std::function<FakeHttpResponse(const RecordedHttpRequest&)> handler;
  bool silent = false;
  quint16 port = 0;

  QThread* thread = nullptr;
  // Parents the server, and the server parents its accepted sockets, so deleting the anchor or the
  // server removes them all.
  QObject* anchor = nullptr;  // lives on the server's thread
  QTcpServer* server = nullptr;

  void start() {
    server = new QTcpServer(anchor);
    // Port 0 lets the system pick a free port, which serverPort then reads back.
    server->listen(QHostAddress::LocalHost, 0);
    port = server->serverPort();
    // The server as context object makes the slot run on the server's thread; the loop drains
    // every pending connection, since one signal may cover several.
    QObject::connect(server, &QTcpServer::newConnection, server, [this]() {
      while (QTcpSocket* socket = server->nextPendingConnection()) accept(socket);
    });
  }

  void accept(QTcpSocket* socket) {
    // Shared with the read slot so partial reads add up across readyRead calls.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
      buffer->append(socket->readAll());
      std::optional<RecordedHttpRequest> request = takeHttpRequest(*buffer);
      if (!request) return;
      FakeHttpResponse answer;
      bool quiet = false;
      std::function<FakeHttpResponse(const RecordedHttpRequest&)> respond;
      {
        std::lock_guard lock(mutex);
        requests.push_back(*request);
        answer.status = status;
        answer.body = body;
        quiet = silent;
        respond = handler;
      }
      // A silent server records the request but leaves the socket open with no reply.
      if (quiet) return;
      // A handler's answer replaces the fixed status and body entirely.
      if (respond) answer = respond(*request);
      QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                        " Fake\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                        "\r\nConnection: close\r\n";
      // Handler headers come after the built-in ones, so a handler header with the same name is
      // sent twice.
      for (const auto& [name, value] : answer.headers)
        head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
      socket->write(head + "\r\n" + answer.body);
      // Closes only after pending writes are flushed.
      socket->disconnectFromHost();
    });
  }
};

FakeHttpServer::FakeHttpServer(Thread thread) : impl_(std::make_unique<Impl>()) {
  impl_->anchor = new QObject();
  if (thread == Thread::caller) {
    impl_->start();
    return;
  }
  impl_->thread = new QThread();
  impl_->anchor->moveToThread(impl_->thread);
  impl_->thread->start();
  // BlockingQueuedConnection waits until start has run on the server's thread, so port() is valid
  // as soon as construction ends.
  QMetaObject::invokeMethod(
      impl_->anchor, [impl = impl_.get()]() { impl->start(); }, Qt::BlockingQueuedConnection);
}

FakeHttpServer::~FakeHttpServer() {
  // Caller-thread case: deleting the anchor also deletes the server, its child.
  if (impl_->thread == nullptr) {
    delete impl_->anchor;
    return;
  }
  // The server and its sockets are destroyed on the thread they live on, before that thread stops.
  QMetaObject::invokeMethod(
      impl_->anchor, [impl = impl_.get()]() { delete impl->server; }, Qt::BlockingQueuedConnection);
  impl_->thread->quit();
  impl_->thread->wait();
  delete impl_->anchor;  // its thread has ended
  delete impl_->thread;
}

quint16 FakeHttpServer::port() const { return impl_->port; }

QUrl FakeHttpServer::url(const std::string& pathAndQuery) const {
  return QUrl(
      QString("http://127.0.0.1:%1%2").arg(port()).arg(QString::fromStdString(pathAndQuery)));
}

void FakeHttpServer::setStatus(int status) {
  std::lock_guard lock(impl_->mutex);
  impl_->status = status;
}

void FakeHttpServer::setBody(QByteArray body) {
  std::lock_guard lock(impl_->mutex);
  impl_->body = std::move(body);
}

void FakeHttpServer::setHandler(
    std::function<FakeHttpResponse(const RecordedHttpRequest&)> handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->handler = std::move(handler);
}

void FakeHttpServer::setSilent(bool silent) {
  std::lock_guard lock(impl_->mutex);
  impl_->silent = silent;
}

// Returns a copy taken under the lock, so the caller can read it while the server keeps appending.
std::vector<RecordedHttpRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

bool FakeHttpServer::waitForRequests(std::size_t count, int timeoutMs) const {
  // Polls requests() while running the caller's event loop; with Thread::caller, that loop is also
  // what lets the server accept and read.
  return foundation::runUntil([this, count]() { return requests().size() >= count; }, timeoutMs);
}

}  // namespace test_support
