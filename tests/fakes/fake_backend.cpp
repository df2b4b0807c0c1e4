/*
 * Runs a local fake of an auth, REST and realtime backend for tests. A TCP server on a free
 * localhost port parses each HTTP request, records it, checks its headers and routes it to the
 * token, logout or table handler. A websocket server speaks a JSON protocol of topic, event,
 * payload, ref and join_ref for heartbeats, channel joins and change broadcasts. Deviations from
 * the expected protocol are not fatal: they are appended to the owner's problems list. Sessions,
 * pending sign-ins, table rows and joined channels live in Impl and both servers share them, so a
 * REST upsert is broadcast to matching joined channels.
 */
#include "tests/fakes/fake_backend.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>
#include <algorithm>
#include <deque>
#include <optional>

#include "foundation/async/event_loop.h"
#include "tests/fakes/fake_http_server.h"

namespace test_support {

using foundation::Json;

// Looks up an exact key, so the caller must pass the lower-case name; a missing header gives an
// empty string.
std::string BackendRequest::header(const std::string& lowerCaseName) const {
  auto it = headers.find(lowerCaseName);
  return it == headers.end() ? std::string() : it->second;
}

// Parses without throwing; an empty or invalid body becomes a null Json rather than an error.
Json BackendRequest::json() const {
  Json parsed = Json::parse(body, nullptr, false);
  return parsed.is_discarded() ? Json() : parsed;
}

namespace {

// Status 0 aborts the connection without any answer; a null body sends Content-Length 0.
struct Reply {
  int status = 200;
  Json body;  // null: no body
};

// uses is decremented on each match, and the script is erased when it reaches zero.
struct Script {
  std::string method, path;
  Reply reply;
  int uses = 1;
};

// live turns false when the session is refreshed or logged out, and after that neither of its
// tokens is found.
struct SessionRecord {
  FakeBackend::User user;
  std::string accessToken, refreshToken;
  bool live = true;
};

// joinRef is the join message's ref, which later messages on the channel must echo; changesId
// names the change subscription in each broadcast's ids.
struct Channel {
  QWebSocket* socket = nullptr;
  FakeBackend::JoinedChannel info;
  std::string joinRef;
  int changesId = 0;
};

// SHA-256 of the verifier in unpadded base64url, the S256 form of a PKCE challenge that the client
// must have sent.
std::string s256(const std::string& verifier) {
  return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

// "<col>=eq.<value>" → column and value.
std::optional<std::pair<std::string, std::string>> parseFilter(const std::string& filter) {
  // Splits at the first "=eq.", for example "id=eq.7" gives ("id", "7"); +4 skips the four marker
  // characters.
  const auto at = filter.find("=eq.");
  if (at == std::string::npos) return std::nullopt;
  return std::make_pair(filter.substr(0, at), filter.substr(at + 4));
}

std::string cellText(const Json& row, const std::string& column) {
  auto it = row.find(column);
  // A missing or null cell becomes a marker text starting with \x01, so a null cell matches no
  // ordinary filter value.
  if (it == row.end() || it->is_null()) return "\x01null";
  // Other values compare by their JSON text, so the number 7 and the string "7" both give "7" and
  // match each other.
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

struct FakeBackend::Impl {
  FakeBackend& owner;
  QTcpServer http;
  QWebSocketServer ws{"fake-backend", QWebSocketServer::NonSecureMode};
  std::deque<Script> scripts;
  // While hold is true, finished replies wait in held instead of being written.
  bool hold = false;
  std::vector<std::function<void()>> held;
  // Keyed by auth code; each entry is removed once exchanged.
  std::map<std::string, std::pair<std::string, User>> signIns;  // code → challenge, user
  std::vector<SessionRecord> sessions;
  // Only ever increases, so tokens are unique per backend: the first session gets access-1 and
  // refresh-1.
  int sessionCount = 0;
  std::map<std::string, std::vector<Json>> tables;
  std::vector<QWebSocket*> sockets;
  // Highest ref seen per socket; refs must strictly increase.
  std::map<QWebSocket*, std::uint64_t> lastRef;
  std::vector<Channel> channels;
  // Incremented on every join, including refused or unanswered ones.
  int nextChangesId = 1000;

  explicit Impl(FakeBackend& o) : owner(o) {
    // Port 0 lets the system pick a free port; url() and realtimeUrl() read it back.
    http.listen(QHostAddress::LocalHost, 0);
    // One signal may stand for several connections, so the loop drains them all.
    QObject::connect(&http, &QTcpServer::newConnection, &http, [this]() {
      while (QTcpSocket* socket = http.nextPendingConnection()) acceptHttp(socket);
    });
    ws.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&ws, &QWebSocketServer::newConnection, &ws, [this]() {
      while (QWebSocket* socket = ws.nextPendingConnection()) acceptSocket(socket);
    });
  }

  // Handlers are detached before abort so nothing abort emits reaches the disconnected handler,
  // which would erase from the vector being iterated.
  ~Impl() {
    for (QWebSocket* s : sockets) {
      QObject::disconnect(s, nullptr, nullptr, nullptr);
      s->abort();
      delete s;
    }
  }

  // Problems are collected, not thrown, so one test can report every deviation at once.
  void problem(const std::string& text) { owner.problems_.push_back(text); }

  // ---------------------------------------------------------------- HTTP
  void acceptHttp(QTcpSocket* socket) {
    // Per-connection buffer that collects partial reads until takeHttpRequest yields a complete
    // request.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
      buffer->append(socket->readAll());
      std::optional<RecordedHttpRequest> wire = takeHttpRequest(*buffer);
      if (!wire) return;
      BackendRequest request;
      request.method = wire->method;
      // Splits the target at the first '?'; with no '?', substr(0, npos) keeps the whole target as
      // the path.
      const auto mark = wire->target.find('?');
      request.path = wire->target.substr(0, mark);
      request.rawQuery = mark == std::string::npos ? std::string() : wire->target.substr(mark + 1);
      // Values are fully decoded; a repeated key keeps its last value.
      for (const auto& [k, v] :
           QUrlQuery(QString::fromStdString(request.rawQuery)).queryItems(QUrl::FullyDecoded))
        request.query[k.toStdString()] = v.toStdString();
      request.headers = wire->headers;
      request.body = wire->body.toStdString();
      // Recorded before answering, so scripted failures and aborted requests still show up in
      // requestsTo.
      owner.requests_.push_back(request);
      Reply reply = answer(request);
      // A held reply may run after the socket has been deleted; the QPointer turns into null and
      // the send is skipped.
      QPointer<QTcpSocket> guard(socket);
      auto send = [guard, reply]() {
        if (!guard) return;
        if (reply.status == 0) {
          guard->abort();
          return;
        }
        const QByteArray body =
            reply.body.is_null() ? QByteArray() : QByteArray::fromStdString(reply.body.dump());
        // Each response announces Connection: close and then disconnects, so every connection
        // carries exactly one request.
        guard->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                     " Fake\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        guard->disconnectFromHost();
      };
      if (hold) {
        held.push_back(send);
      } else {
        send();
      }
    });
  }

  // An empty bearer skips the Authorization check.
  void checkHeaders(const BackendRequest& r, const std::string& bearer) {
    if (r.header("apikey") != kKey) problem(r.path + ": apikey header is not the key");
    if (r.header("content-type") != "application/json")
      problem(r.path + ": Content-Type is not application/json");
    if (!bearer.empty() && r.header("authorization") != "Bearer " + bearer)
      problem(r.path + ": Authorization is not Bearer of the expected token");
  }

  // Picks the first script whose method and path match; the reply is copied before erase
  // invalidates the iterator.
  std::optional<Reply> scripted(const BackendRequest& r) {
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
      if (it->method == r.method && it->path == r.path) {
        Reply reply = it->reply;
        if (--it->uses == 0) scripts.erase(it);
        return reply;
      }
    }
    return std::nullopt;
  }

  Json sessionJson(const SessionRecord& s) const {
    Json user = {{"id", s.user.id},
                 {"aud", "authenticated"},
                 {"role", "authenticated"},
                 {"email", s.user.email},
                 {"phone", ""},
                 {"app_metadata", {{"provider", "github"}}},
                 {"user_metadata", s.user.metadata},
                 {"created_at", "2024-05-01T10:00:00.000000Z"},
                 {"last_sign_in_at", "2025-01-01T12:00:00.000000Z"}};
    // expires_at is now_ plus expiresIn_; for example, now_ 1000 and expiresIn_ 3600 give 4600.
    return {{"access_token", s.accessToken},   {"token_type", "bearer"},
            {"expires_in", owner.expiresIn_},  {"expires_at", owner.now_ + owner.expiresIn_},
            {"refresh_token", s.refreshToken}, {"user", user}};
  }

  // The returned reference points into sessions and is invalidated by the next push_back, so
  // callers use it at once.
  const SessionRecord& newSession(const User& user) {
    ++sessionCount;
    sessions.push_back(SessionRecord{user, "access-" + std::to_string(sessionCount),
                                     "refresh-" + std::to_string(sessionCount), true});
    return sessions.back();
  }

  SessionRecord* liveByAccess(const std::string& token) {
    for (auto& s : sessions)
      if (s.live && s.accessToken == token) return &s;
    return nullptr;
  }
  SessionRecord* liveByRefresh(const std::string& token) {
    for (auto& s : sessions)
      if (s.live && s.refreshToken == token) return &s;
    return nullptr;
  }

  static std::string bearerOf(const BackendRequest& r) {
    const std::string value = r.header("authorization");
    // rfind(..., 0) == 0 tests for the prefix; substr(7) drops "Bearer ". Any other form gives an
    // empty token.
    return value.rfind("Bearer ", 0) == 0 ? value.substr(7) : std::string();
  }

  Reply answer(const BackendRequest& r) {
    if (r.header("apikey") != kKey) problem(r.path + ": apikey header is not the key");
    if (r.path == "/auth/v1/token" && r.method == "POST") return token(r);
    if (r.path == "/auth/v1/logout" && r.method == "POST") return logout(r);
    // Any path under /rest/v1/ is a table request, whatever the method.
    if (r.path.rfind("/rest/v1/", 0) == 0) return rest(r);
    problem("unexpected request " + r.method + " " + r.path);
    return {404, {{"message", "not found"}}};
  }

  Reply token(const BackendRequest& r) {
    // The token endpoint expects the API key itself as the bearer.
    checkHeaders(r, kKey);
    const Json body = r.json();
    const std::string grant = r.query.count("grant_type") ? r.query.at("grant_type") : "";
    // grant_type must be the only query parameter.
    if (r.query.size() != 1) problem("token: unexpected query " + r.rawQuery);
    if (grant == "pkce") {
      if (!body.is_object() || body.size() != 2 || !body.contains("auth_code") ||
          !body.contains("code_verifier"))
        problem("token pkce: body is not {auth_code, code_verifier}");
      // Scripts are checked after the body shape, so shape problems are still recorded when a
      // scripted failure answers.
      if (auto s = scripted(r)) return *s;
      const std::string code = body.value("auth_code", "");
      const std::string verifier = body.value("code_verifier", "");
      static const QRegularExpression kVerifier("^[A-Za-z0-9_-]{43,86}$");
      if (!kVerifier.match(QString::fromStdString(verifier)).hasMatch())
        problem("token pkce: the verifier is not 43-86 base64url characters");
      auto it = signIns.find(code);
      // An unknown code answers 400 without recording a problem; a verifier that does not match
      // records one.
      if (it == signIns.end()) return {400, {{"code", 400}, {"msg", "invalid flow state"}}};
      if (s256(verifier) != it->second.first) {
        problem("token pkce: the verifier does not match the challenge");
        return {400, {{"code", 400}, {"msg", "code challenge does not match"}}};
      }
      const User user = it->second.second;
      // Erasing the entry makes each code single-use.
      signIns.erase(it);
      return {200, sessionJson(newSession(user))};
    }
    if (grant == "refresh_token") {
      if (!body.is_object() || body.size() != 1 || !body.contains("refresh_token"))
        problem("token refresh: body is not {refresh_token}");
      if (auto s = scripted(r)) return *s;
      SessionRecord* old = liveByRefresh(body.value("refresh_token", ""));
      if (!old) return {400, {{"code", 400}, {"msg", "Invalid Refresh Token"}}};
      // A refresh rotates the session: the old pair stops being live and a new pair is issued for
      // the same user.
      old->live = false;
      const User user = old->user;
      return {200, sessionJson(newSession(user))};
    }
    problem("token: unknown grant_type " + grant);
    return {400, {{"msg", "unknown grant"}}};
  }

  Reply logout(const BackendRequest& r) {
    // Logout must use exactly the query scope=local; it revokes the session whose access token is
    // the bearer and answers 204 with no body.
    if (r.rawQuery != "scope=local") problem("logout: query is not scope=local");
    if (r.header("apikey") != kKey) problem("logout: apikey header is not the key");
    if (auto s = scripted(r)) return *s;
    SessionRecord* s = liveByAccess(bearerOf(r));
    if (!s) return {401, {{"msg", "invalid JWT"}}};
    s->live = false;
    return {204, Json()};
  }

  // REST calls may authorize with either the API key or a live access token.
  void checkRestBearer(const BackendRequest& r) {
    const std::string bearer = bearerOf(r);
    if (bearer != kKey && !liveByAccess(bearer))
      problem(r.path + ": Authorization is neither a live token nor the key");
    if (r.header("accept") != "application/json") problem(r.path + ": Accept is not JSON");
    checkHeaders(r, "");
  }

  Reply rest(const BackendRequest& r) {
    checkRestBearer(r);
    // The table is the rest of the path, for example /rest/v1/notes gives notes.
    const std::string table = r.path.substr(std::string("/rest/v1/").size());
    if (auto s = scripted(r)) return *s;
    if (r.method == "GET") {
      if (r.query.count("select") == 0 || r.query.at("select") != "*")
        problem("select: no select=*");
      std::vector<std::pair<std::string, std::string>> filters;
      std::optional<std::size_t> limit;
      // Every parameter other than select and limit is treated as an eq filter on that column,
      // compared through cellText.
      for (const auto& [k, v] : r.query) {
        if (k == "select") continue;
        if (k == "limit") {
          limit = static_cast<std::size_t>(std::stoul(v));
          continue;
        }
        if (v.rfind("eq.", 0) != 0) problem("select: filter " + k + " is not eq.");
        filters.emplace_back(k, v.substr(3));
      }
      Json out = Json::array();
      for (const Json& row : tables[table]) {
        bool keep = true;
        for (const auto& [column, value] : filters) keep = keep && cellText(row, column) == value;
        // Every filter must match; once limit rows are collected, later rows are skipped.
        if (keep && (!limit || out.size() < *limit)) out.push_back(row);
      }
      return {200, out};
    }
    // POST is an upsert keyed on the on_conflict column.
    if (r.method == "POST") {
      if (r.header("prefer") != "resolution=merge-duplicates,return=minimal")
        problem("upsert: Prefer is not resolution=merge-duplicates,return=minimal");
      const std::string conflict = r.query.count("on_conflict") ? r.query.at("on_conflict") : "";
      if (conflict.empty() || r.query.size() != 1)
        problem("upsert: query is not on_conflict=<col>");
      const Json row = r.json();
      if (!row.is_object()) {
        problem("upsert: body is not an object");
        return {400, {{"message", "not an object"}}};
      }
      auto& rows = tables[table];
      Json* existing = nullptr;
      for (Json& candidate : rows)
        if (cellText(candidate, conflict) == cellText(row, conflict)) existing = &candidate;
      std::string type = "INSERT";
      Json old = Json::object();
      if (existing) {
        type = "UPDATE";
        old = *existing;
        // Merges the new row: only the body's keys are overwritten and other columns keep their
        // values; old holds the row as it was before the merge.
        for (auto it = row.begin(); it != row.end(); ++it) (*existing)[it.key()] = it.value();
      } else {
        rows.push_back(row);
        existing = &rows.back();
      }
      // Only channels whose filter matches the new row receive the change.
      broadcast(table, type, *existing, old, true);
      // 201 with no body, matching return=minimal.
      return {201, Json()};
    }
    problem("rest: unexpected method " + r.method);
    return {405, {{"message", "method"}}};
  }

  // ---------------------------------------------------------------- websocket
  void acceptSocket(QWebSocket* socket) {
    // Every socket is counted and kept, even one with the wrong address; the mismatch only records
    // a problem.
    ++owner.connections_;
    sockets.push_back(socket);
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    if (url.path() != "/realtime/v1/websocket" ||
        query.queryItemValue("apikey", QUrl::FullyDecoded).toStdString() != kKey ||
        query.queryItemValue("vsn") != "1.0.0")
      problem("websocket: address is not /realtime/v1/websocket?apikey=K&vsn=1.0.0");
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                     [this, socket](const QString& text) { onMessage(socket, text); });
    // On disconnect, the socket's channels, its ref history and the socket itself are dropped.
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket]() {
      std::erase_if(channels, [socket](const Channel& c) { return c.socket == socket; });
      std::erase(sockets, socket);
      lastRef.erase(socket);
      socket->deleteLater();
    });
  }

  // Static so that FakeBackend's own methods can call it; all five fields are always sent, with
  // null for absent refs.
  static void sendTo(QWebSocket* socket, const std::string& topic, const std::string& event,
                     const Json& payload, const Json& ref, const Json& joinRef) {
    const Json message = {{"topic", topic},
                          {"event", event},
                          {"payload", payload},
                          {"ref", ref},
                          {"join_ref", joinRef}};
    socket->sendTextMessage(QString::fromStdString(message.dump()));
  }

  void onMessage(QWebSocket* socket, const QString& text) {
    // Every message is recorded first, even one that fails the checks below.
    const Json m = Json::parse(text.toStdString(), nullptr, false);
    owner.socketMessages_.push_back(m);
    if (!m.is_object() || m.size() != 5 || !m.contains("topic") || !m.contains("event") ||
        !m.contains("payload") || !m.contains("ref") || !m.contains("join_ref")) {
      problem("websocket: message is not {topic, event, payload, ref, join_ref}");
      return;
    }
    const std::string topic = m["topic"].is_string() ? m["topic"].get<std::string>() : "";
    const std::string event = m["event"].is_string() ? m["event"].get<std::string>() : "";
    const Json& ref = m["ref"];
    if (!ref.is_string()) {
      problem("websocket: ref is not a string");
    } else {
      const std::uint64_t n = std::stoull(ref.get<std::string>());
      // lastRef starts at 0 for a new socket, so a first ref of "0" is also reported.
      if (n <= lastRef[socket]) problem("websocket: refs do not increase");
      lastRef[socket] = n;
    }
    const Json& payload = m["payload"];
    if (topic == "phoenix") {
      // Only a heartbeat with an empty payload is expected on "phoenix"; when answerHeartbeats_ is
      // false it gets no reply.
      if (event != "heartbeat" || payload != Json::object())
        problem("websocket: phoenix message is not a heartbeat with {}");
      if (owner.answerHeartbeats_)
        sendTo(socket, "phoenix", "phx_reply", {{"status", "ok"}, {"response", Json::object()}},
               ref, Json());
      return;
    }
    // A join is handled before the channel lookup because its topic is not joined yet.
    if (event == "phx_join") return join(socket, topic, payload, ref, m["join_ref"]);
    Channel* channel = nullptr;
    for (auto& c : channels)
      if (c.socket == socket && c.info.topic == topic) channel = &c;
    if (!channel) {
      problem("websocket: " + event + " on a topic that is not joined");
      return;
    }
    // Later messages must carry the ref of the join that opened the channel.
    if (m["join_ref"] != Json(channel->joinRef))
      problem("websocket: join_ref is not the join's ref");
    if (event == "access_token") {
      if (!payload.is_object() || payload.size() != 1 || !payload["access_token"].is_string())
        problem("websocket: access_token payload is not {access_token}");
      // Stores the new token on the channel so joinedChannels() reports it.
      channel->info.accessToken = payload.value("access_token", "");
    } else if (event == "phx_leave") {
      // The reply goes out before the erase, while channel still points to a live element.
      sendTo(socket, topic, "phx_reply", {{"status", "ok"}, {"response", Json::object()}}, ref,
             m["join_ref"]);
      std::erase_if(channels, [&](const Channel& c) { return &c == channel; });
    } else {
      problem("websocket: unexpected event " + event);
    }
  }

  void join(QWebSocket* socket, const std::string& topic, const Json& payload, const Json& ref,
            const Json& joinRef) {
    // Captures the table, for example "realtime:public:notes:3" gives "notes"; without a match the
    // table is empty.
    static const QRegularExpression kTopic("^realtime:public:([A-Za-z0-9_]+):[0-9]+$");
    const auto match = kTopic.match(QString::fromStdString(topic));
    if (!match.hasMatch()) problem("join: topic is not realtime:public:<table>:<n>");
    if (joinRef != ref) problem("join: join_ref is not the join's own ref");
    const std::string table = match.captured(1).toStdString();
    const Json changes = payload.contains("config") && payload["config"].is_object()
                             ? payload["config"].value("postgres_changes", Json())
                             : Json();
    std::string filter;
    if (changes.is_array() && changes.size() == 1 && changes[0].is_object())
      filter = changes[0].value("filter", "");
    // The expected payload is rebuilt from the received table, filter and token, so only the fixed
    // parts can differ; any extra or changed key records a problem.
    const Json expected = {
        {"config",
         {{"broadcast", {{"ack", false}, {"self", false}}},
          {"presence", {{"key", ""}}},
          {"postgres_changes",
           Json::array(
               {{{"event", "*"}, {"schema", "public"}, {"table", table}, {"filter", filter}}})},
          {"private", false}}},
        {"access_token", payload.value("access_token", "")}};
    if (payload != expected) problem("join: payload differs from the protocol: " + payload.dump());
    if (!parseFilter(filter)) problem("join: filter is not <col>=eq.<value>");
    const std::string token = payload.value("access_token", "");
    if (token != kKey && !liveByAccess(token)) problem("join: access_token is not a live token");
    const int changesId = nextChangesId++;
    // With joinStatus_ "none" the join gets no reply; any other status except "ok" is sent back as
    // a refusal. In both cases the channel is not stored.
    if (owner.joinStatus_ == "none") return;
    if (owner.joinStatus_ != "ok") {
      sendTo(socket, topic, "phx_reply",
             {{"status", owner.joinStatus_}, {"response", {{"reason", "refused"}}}}, ref, joinRef);
      return;
    }
    // Joining a topic again on the same socket replaces the earlier channel.
    std::erase_if(channels,
                  [&](const Channel& c) { return c.socket == socket && c.info.topic == topic; });
    channels.push_back(Channel{socket,
                               {topic, table, filter, token},
                               ref.is_string() ? ref.get<std::string>() : "",
                               changesId});
    Json response = {{"postgres_changes", Json::array({{{"id", changesId},
                                                        {"event", "*"},
                                                        {"schema", "public"},
                                                        {"table", table},
                                                        {"filter", filter}}})}};
    sendTo(socket, topic, "phx_reply", {{"status", "ok"}, {"response", response}}, ref, joinRef);
    // After the reply, a system message confirms the subscription; it carries a null ref but the
    // join's join_ref.
    sendTo(socket, topic, "system",
           {{"channel", topic},
            {"extension", "postgres_changes"},
            {"message", "Subscribed to PostgreSQL"},
            {"status", "ok"}},
           Json(), joinRef);
  }

  void broadcast(const std::string& table, const std::string& type, const Json& record,
                 const Json& old, bool onlyMatching) {
    Json columns = Json::array();
    // Column descriptions come from the record, or from the old row for DELETE. An integer maps to
    // int8, a boolean to bool and anything else to text, so {"id": 7, "done": true} gives int8 and
    // bool.
    const Json& shape = type == "DELETE" ? old : record;
    for (auto it = shape.begin(); it != shape.end(); ++it)
      columns.push_back({{"name", it.key()},
                         {"type", it.value().is_number_integer() ? "int8"
                                  : it.value().is_boolean()      ? "bool"
                                                                 : "text"}});
    for (const Channel& c : channels) {
      if (c.info.table != table) continue;
      // With onlyMatching, a channel is skipped if its filter cannot be parsed or the record's
      // cell differs; without it, every channel on the table receives the change.
      if (onlyMatching) {
        const auto filter = parseFilter(c.info.filter);
        if (!filter || cellText(record, filter->first) != filter->second) continue;
      }
      const Json data = {{"type", type},
                         {"schema", "public"},
                         {"table", table},
                         {"commit_timestamp", "2025-01-01T12:00:00.000Z"},
                         {"record", type == "DELETE" ? Json::object() : record},
                         {"old_record", old},
                         {"columns", columns},
                         {"errors", Json()}};
      sendTo(c.socket, c.info.topic, "postgres_changes",
             {{"data", data}, {"ids", Json::array({c.changesId})}}, Json(), Json(c.joinRef));
    }
  }
};

// Impl holds a reference back to the owner so it can append to problems_, requests_ and
// socketMessages_.
FakeBackend::FakeBackend() : impl_(std::make_unique<Impl>(*this)) {}
FakeBackend::~FakeBackend() = default;

QUrl FakeBackend::url() const {
  return QUrl(QString("http://127.0.0.1:%1").arg(impl_->http.serverPort()));
}

QUrl FakeBackend::realtimeUrl() const {
  return QUrl(QString("ws://127.0.0.1:%1/realtime/v1/websocket").arg(impl_->ws.serverPort()));
}

// Registers an auth code for a later PKCE exchange; registering the same code again replaces the
// challenge and the user.
void FakeBackend::expectSignIn(std::string code, std::string challenge, User user) {
  impl_->signIns[std::move(code)] = {std::move(challenge), std::move(user)};
}

// Creates a live session directly, without any HTTP exchange.
Json FakeBackend::issueSession(const User& user) {
  return impl_->sessionJson(impl_->newSession(user));
}

bool FakeBackend::isLiveAccessToken(const std::string& token) const {
  return impl_->liveByAccess(token) != nullptr;
}

bool FakeBackend::isLiveRefreshToken(const std::string& token) const {
  return impl_->liveByRefresh(token) != nullptr;
}

void FakeBackend::setRows(const std::string& table, std::vector<Json> rows) {
  impl_->tables[table] = std::move(rows);
}

std::vector<Json> FakeBackend::rows(const std::string& table) const {
  auto it = impl_->tables.find(table);
  return it == impl_->tables.end() ? std::vector<Json>() : it->second;
}

void FakeBackend::failNext(std::string method, std::string path, int status, Json body) {
  // The network layer resends a request whose connection broke: the break covers its resends.
  const int uses = status == 0 ? kSendsOfABrokenRequest : 1;
  impl_->scripts.push_back(
      Script{std::move(method), std::move(path), Reply{status, std::move(body)}, uses});
}

void FakeBackend::holdReplies(bool hold) { impl_->hold = hold; }

// The queue is emptied before the sends run, so heldReplies() reports 0 afterwards.
void FakeBackend::releaseHeld() {
  auto held = std::move(impl_->held);
  impl_->held.clear();
  for (auto& send : held) send();
}

std::size_t FakeBackend::heldReplies() const { return impl_->held.size(); }

void FakeBackend::sendChange(const std::string& table, const std::string& type, Json record,
                             Json oldRecord, Json columns) {
  // The change happens to the table first, as on the server, and is then announced.
  auto& rows = impl_->tables[table];
  // Rows are matched on kKeyColumn; a DELETE finds its row through the old record.
  const Json& key = type == "DELETE" ? oldRecord : record;
  auto same = std::find_if(rows.begin(), rows.end(), [&](const Json& row) {
    return cellText(row, kKeyColumn) == cellText(key, kKeyColumn);
  });
  if (type == "DELETE") {
    if (same != rows.end()) rows.erase(same);
  } else if (same != rows.end()) {
    *same = record;
  } else {
    rows.push_back(record);
  }
  // With no columns given, the change is broadcast with inferred columns to every channel on the
  // table. Otherwise the given columns and the record are sent as they are, even for DELETE.
  if (columns.empty()) {
    impl_->broadcast(table, type, record, oldRecord, false);
    return;
  }
  for (const Channel& c : impl_->channels) {
    if (c.info.table != table) continue;
    const Json data = {{"type", type},       {"schema", "public"},
                       {"table", table},     {"commit_timestamp", "2025-01-01T12:00:00.000Z"},
                       {"record", record},   {"old_record", oldRecord},
                       {"columns", columns}, {"errors", Json()}};
    Impl::sendTo(c.socket, c.info.topic, "postgres_changes",
                 {{"data", data}, {"ids", Json::array({c.changesId})}}, Json(), Json(c.joinRef));
  }
}

void FakeBackend::sendChannelError() {
  // Every joined channel receives phx_error and is then forgotten, so clients must join again.
  for (const Channel& c : impl_->channels)
    Impl::sendTo(c.socket, c.info.topic, "phx_error", Json::object(), Json(), Json(c.joinRef));
  impl_->channels.clear();
}

void FakeBackend::sendRaw(const std::string& text) {
  // Goes to every open socket, whether or not it has joined a channel.
  for (QWebSocket* s : impl_->sockets) s->sendTextMessage(QString::fromStdString(text));
}

void FakeBackend::closeSockets() {
  impl_->channels.clear();
  // Iterates a copy, because close may run the disconnected handler, which erases from sockets.
  for (QWebSocket* s : std::vector<QWebSocket*>(impl_->sockets)) s->close();
}

std::vector<BackendRequest> FakeBackend::requestsTo(const std::string& path) const {
  std::vector<BackendRequest> out;
  for (const auto& r : requests_)
    if (r.path == path) out.push_back(r);
  return out;
}

std::vector<Json> FakeBackend::socketMessages(const std::string& event) const {
  std::vector<Json> out;
  // Messages that are not JSON objects are skipped.
  for (const auto& m : socketMessages_)
    if (m.is_object() && m.value("event", "") == event) out.push_back(m);
  return out;
}

std::vector<FakeBackend::JoinedChannel> FakeBackend::joinedChannels() const {
  std::vector<JoinedChannel> out;
  for (const Channel& c : impl_->channels) out.push_back(c.info);
  return out;
}

bool FakeBackend::waitFor(const std::function<bool()>& pred, int timeoutMs) {
  return foundation::runUntil(pred, timeoutMs);
}

}  // namespace test_support
