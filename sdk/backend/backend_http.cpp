/*
 * Sends HTTP requests through a QNetworkAccessManager created on first use, and turns each answer
 * into a BackendReply value holding the status, the body and, when no status came, a short error
 * name. get and post both go through send, which sets the headers, the transfer timeout and manual
 * redirects, then awaits the reply as a coroutine. json and describe read a finished reply:
 * describe uses a text message from a JSON body when there is one, and otherwise the status or the
 * error.
 */
#include "sdk/backend/backend_http.h"

#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace sdk::backend {

using foundation::Json;

Json BackendReply::json() const {
  // An empty body gives null without parsing. A body that fails to parse also gives null, because
  // parsing runs with exceptions off and the discarded result is replaced.
  if (body.isEmpty()) return Json();
  Json parsed = Json::parse(body.begin(), body.end(), nullptr, false);
  return parsed.is_discarded() ? Json() : parsed;
}

std::string BackendReply::describe() const {
  if (!answered()) return error.empty() ? "no answer" : error;
  std::string text = "HTTP " + std::to_string(status);
  const Json parsed = json();
  if (parsed.is_object()) {
    // The first of these keys holding a string wins, so a 400 body {"msg":"x","message":"y"} gives
    // "HTTP 400: y".
    for (const char* key : {"message", "error_description", "msg"}) {
      if (auto it = parsed.find(key); it != parsed.end() && it->is_string()) {
        text += ": " + it->get<std::string>();
        break;
      }
    }
  }
  return text;
}

BackendHttp::BackendHttp(std::chrono::milliseconds timeout) : timeout_(timeout) {}

BackendHttp::~BackendHttp() = default;

QCoro::Task<BackendReply> BackendHttp::get(QUrl url, Headers headers) {
  return send("GET", std::move(url), std::move(headers), {});
}

QCoro::Task<BackendReply> BackendHttp::post(QUrl url, Headers headers, QByteArray body) {
  return send("POST", std::move(url), std::move(headers), std::move(body));
}

QCoro::Task<BackendReply> BackendHttp::send(QByteArray verb, QUrl url, Headers headers,
                                            QByteArray body) {
  if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  request.setTransferTimeout(static_cast<int>(timeout_.count()));
  // With manual redirects, a 3xx answer comes back as the reply itself, with its own status,
  // rather than being followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* raw = manager_->sendCustomRequest(request, verb, body);
  // The reply is a QObject, so it is freed with deleteLater rather than delete. The custom deleter
  // runs on every way out of the coroutine.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      raw, [](QNetworkReply* r) { r->deleteLater(); });
  co_await raw;
  BackendReply out;
  out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.body = reply->readAll();
  // Status 0 means no HTTP answer arrived. The error is the enum's key name, or the enum's number
  // when it has no name.
  if (out.status == 0) {
    // errorString() names the address: the enum name only.
    const auto error = reply->error();
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    out.error = name != nullptr ? name : "network error " + std::to_string(error);
    // A reply with neither a status nor a network error is reported with the same text describe
    // gives for an empty error.
    if (error == QNetworkReply::NoError) out.error = "no answer";
  }
  co_return out;
}

}  // namespace sdk::backend
