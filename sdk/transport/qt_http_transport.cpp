/*
 * Carries HttpRequest values over QNetworkAccessManager in two ways. post() runs on the caller's
 * event loop through a manager created on first use and awaits the reply as a coroutine.
 * postBlocking() starts a detached thread that builds its own manager and event loop, then waits
 * on a condition variable for that thread's answer. Both paths build the network request and read
 * the reply through the same two helpers, so headers, time-out, redirect handling and error naming
 * are identical.
 */
#include "sdk/transport/qt_http_transport.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <qcoro/qcoronetworkreply.h>

namespace sdk {

namespace {

QNetworkRequest toNetworkRequest(const HttpRequest& request, std::chrono::milliseconds timeout) {
  QNetworkRequest out(request.url);
  for (const auto& [name, value] : request.headers) out.setRawHeader(name, value);
  out.setTransferTimeout(static_cast<int>(timeout.count()));
  // With manual redirects a 3xx answer ends the request with that status, which ok() then treats
  // as a failure.
  out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  return out;
}

// errorString() names the address, and addresses may carry a key: the enum name only.
HttpResponse toResponse(QNetworkReply& reply) {
  HttpResponse response;
  response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A status of 0 means no HTTP answer came, for example after an abort, in which case the error
  // holds the enum name such as "OperationCanceledError".
  if (response.status == 0) {
    const auto error = reply.error();
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    response.error = name != nullptr ? name : "network error " + std::to_string(error);
    if (error == QNetworkReply::NoError) response.error = "no answer";
  }
  return response;
}

HttpResponse postOnThisThread(const HttpRequest& request, std::chrono::milliseconds timeout) {
  QNetworkAccessManager manager;
  QEventLoop loop;
  std::unique_ptr<QNetworkReply> reply(
      manager.post(toNetworkRequest(request, timeout), request.body));
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer timer;
  timer.setSingleShot(true);
  // Aborting makes the reply emit finished, which also ends the loop, so the loop never runs past
  // the time-out.
  QObject::connect(&timer, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
  timer.start(timeout);
  // If the reply had already finished, its finished signal would never reach the loop, so exec()
  // is skipped.
  if (!reply->isFinished()) loop.exec();
  return toResponse(*reply);
}

}  // namespace

QtHttpTransport::QtHttpTransport(std::chrono::milliseconds timeout) : timeout_(timeout) {}

QtHttpTransport::~QtHttpTransport() = default;

QCoro::Task<HttpResponse> QtHttpTransport::post(HttpRequest request) {
  if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
  QNetworkReply* raw = manager_->post(toNetworkRequest(request, timeout_), request.body);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      raw, [](QNetworkReply* r) { r->deleteLater(); });
  co_await raw;
  co_return toResponse(*reply);
}

HttpResponse QtHttpTransport::postBlocking(const HttpRequest& request,
                                           std::chrono::milliseconds timeout) {
  // A thread of its own with its own event loop: the caller's loop may be the one that failed.
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    HttpResponse response;
  };
  // Shared ownership lets the detached thread finish writing after this call has already returned
  // on time-out.
  auto shared = std::make_shared<Shared>();
  std::thread([shared, request, timeout]() {
    HttpResponse response = postOnThisThread(request, timeout);
    std::lock_guard lock(shared->mutex);
    shared->response = std::move(response);
    shared->finished = true;
    shared->done.notify_all();
  }).detach();
  std::unique_lock lock(shared->mutex);
  // The thread aborts at the time-out itself; the margin only covers a thread that hangs.
  if (!shared->done.wait_for(lock, timeout + std::chrono::milliseconds(500),
                             [&]() { return shared->finished; })) {
    // With a 5000 ms time-out the caller gives up after 5500 ms, and the thread's later result is
    // then discarded.
    return HttpResponse{0, "timed out"};
  }
  return shared->response;
}

}  // namespace sdk
