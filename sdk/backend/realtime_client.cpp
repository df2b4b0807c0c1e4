/*
 * Keeps one websocket to a Phoenix-protocol realtime server and runs channels over it, each joined
 * on the postgres changes of one table and filter. subscribe adds a channel and then either joins
 * it or connects. connectSocket opens the socket in a detached coroutine; onConnected then starts
 * the heartbeat and joins every channel, and handleMessage routes replies, errors and changes to
 * the channel handlers by topic. A generation counter is bumped whenever the socket is released,
 * so callbacks from an old socket see a mismatch and do nothing. Lost connections and failed
 * channels retry on the injected clock with delays from retryDelay, and the last unsubscribe
 * closes the socket.
 */
#include "sdk/backend/realtime_client.h"

#include <QWebSocket>
#include <vector>

#include <qcoro/qcorowebsocket.h>

#include "foundation/async/detach.h"
#include "foundation/log/log.h"
#include "sdk/backend/backend_errors.h"

namespace sdk::backend {

using foundation::Json;

namespace {
const foundation::Log kLog("backend", "RealtimeClient");
constexpr auto kConnectTimeout = std::chrono::seconds(10);
}  // namespace

RealtimeClient::RealtimeClient(QUrl address, std::function<std::string()> accessToken,
                               std::shared_ptr<foundation::Clock> clock)
    : address_(std::move(address)),
      accessToken_(std::move(accessToken)),
      clock_(std::move(clock)) {}

RealtimeClient::~RealtimeClient() {
  heartbeat_.cancel();
  reconnect_.cancel();
  for (auto& [id, channel] : channels_) {
    channel.retry.cancel();
    channel.joinTimeout.cancel();
  }
  releaseSocket();
}

foundation::Duration RealtimeClient::retryDelay(int attempt) {
  // Attempt 0 waits 1 s, attempt 1 waits 2 s and attempt 2 waits 5 s. Attempt 3 and above are
  // clamped to index 3, so attempt 7 waits 10 s.
  static constexpr int kSeconds[] = {1, 2, 5, 10};
  return std::chrono::seconds(kSeconds[std::min(attempt, 3)]);
}

bool RealtimeClient::isConnected() const { return connected_; }

int RealtimeClient::subscribe(std::string table, std::string filter,
                              RealtimeChannelHandler handler) {
  // Ids only grow, so an id freed by unsubscribe is not reused. The id also ends the topic, which
  // keeps two channels on the same table on distinct topics.
  const int id = nextChannel_++;
  Channel channel;
  channel.topic = "realtime:public:" + table + ":" + std::to_string(id);
  channel.table = std::move(table);
  channel.filter = std::move(filter);
  channel.handler = std::move(handler);
  channels_.emplace(id, std::move(channel));
  // Before the socket is up the channel just waits: onConnected joins every channel present at
  // that moment.
  if (connected_) {
    join(id);
  } else {
    connectSocket();
  }
  return id;
}

void RealtimeClient::unsubscribe(int id) {
  auto it = channels_.find(id);
  if (it == channels_.end()) return;
  // phx_leave is sent only for a channel the server may still hold. A closed channel has nothing
  // to leave.
  if (connected_ && it->second.state != ChannelState::closed)
    send(it->second.topic, "phx_leave", Json::object(), it->second.joinRef);
  it->second.retry.cancel();
  it->second.joinTimeout.cancel();
  channels_.erase(it);
  // When the last channel goes, the connection ends along with any pending reconnect and
  // heartbeat.
  if (!channels_.empty()) return;
  reconnect_.cancel();
  heartbeat_.cancel();
  releaseSocket();
}

void RealtimeClient::setAuth(const std::string& token) {
  // Only joined channels get the token here. A channel still joining carries whatever accessToken_
  // returns, in its join payload.
  for (auto& [id, channel] : channels_)
    if (channel.state == ChannelState::joined && connected_)
      send(channel.topic, "access_token", Json{{"access_token", token}}, channel.joinRef);
}

void RealtimeClient::connectSocket() {
  // Does nothing while a socket exists (open or still opening) or when no channel wants one, so
  // repeated subscribe and retry calls start at most one connection.
  if (socket_ || channels_.empty()) return;
  reconnect_.cancel();
  // The socket is shared with open()'s coroutine frame. deleteLater defers freeing it while it may
  // still be inside one of its own signals.
  socket_ = std::shared_ptr<QWebSocket>(new QWebSocket(), [](QWebSocket* s) { s->deleteLater(); });
  // This socket's generation. The signal lambdas and open() compare it with generation_, so they
  // ignore a socket that has since been released.
  const std::uint64_t generation = ++generation_;
  // Callbacks hold a weak pointer, so a socket or timer that outlives the client neither keeps it
  // alive nor calls into it after destruction.
  std::weak_ptr<RealtimeClient> weak = weak_from_this();
  QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, socket_.get(),
                   [weak, generation](const QString& text) {
                     auto self = weak.lock();
                     if (self && self->generation_ == generation) self->onMessage(text);
                   });
  QObject::connect(socket_.get(), &QWebSocket::disconnected, socket_.get(), [weak, generation]() {
    auto self = weak.lock();
    if (self && self->generation_ == generation)
      self->connectionLost("The realtime connection closed");
  });
  foundation::detach(open(weak, socket_, generation, address_), "Opening the realtime connection",
                     "RealtimeClient");
}

QCoro::Task<void> RealtimeClient::open(std::weak_ptr<RealtimeClient> weak,
                                       std::shared_ptr<QWebSocket> socket, std::uint64_t generation,
                                       QUrl address) {
  // The frame holds the socket, so it outlives the wait even when the client moves on.
  auto opening = qCoro(*socket).open(address, kConnectTimeout);
  const bool opened = co_await std::move(opening);
  auto self = weak.lock();
  // A socket that was released or replaced during the wait makes this result stale.
  if (!self || self->generation_ != generation) co_return;
  // A failed open goes through connectionLost, so it shares the reconnect backoff with a dropped
  // connection.
  if (!opened) {
    self->connectionLost("The realtime connection could not be opened");
    co_return;
  }
  self->onConnected();
}

void RealtimeClient::onConnected() {
  connected_ = true;
  // A successful connection resets the socket backoff, so the next loss waits 1 s again.
  socketAttempts_ = 0;
  unansweredBeat_.reset();
  std::weak_ptr<RealtimeClient> weak = weak_from_this();
  heartbeat_ = clock_->periodic(kHeartbeat, [weak]() {
    if (auto self = weak.lock()) self->beat();
  });
  // The ids are collected first, and each is checked again before joining, so the loop does not
  // iterate channels_ while joining.
  std::vector<int> ids;
  for (const auto& [id, channel] : channels_) ids.push_back(id);
  for (int id : ids)
    if (channels_.count(id) != 0) join(id);
}

void RealtimeClient::releaseSocket() {
  // Bumping the generation first turns every late signal and pending open of the old socket into a
  // no-op.
  ++generation_;
  connected_ = false;
  unansweredBeat_.reset();
  if (socket_) {
    // close() may emit disconnected at once. The generation was already bumped, so that lambda
    // sees a mismatch and does not re-enter connectionLost.
    socket_->close();
    socket_.reset();
  }
}

void RealtimeClient::connectionLost(const std::string& why) {
  kLog.warning(why);
  heartbeat_.cancel();
  releaseSocket();
  std::vector<int> ids;
  for (auto& [id, channel] : channels_) {
    // Every channel is marked closed, so no late phx_reply to an old join is accepted (replies
    // need the joining state) and onConnected rejoins each one.
    channel.state = ChannelState::closed;
    channel.retry.cancel();
    channel.joinTimeout.cancel();
    ids.push_back(id);
  }
  // Handlers may leave their channel (and so end the connection) while being told.
  for (int id : ids) {
    auto it = channels_.find(id);
    if (it != channels_.end() && it->second.handler.onError)
      it->second.handler.onError(std::make_exception_ptr(BackendException(why)));
  }
  // If the handlers left every channel, unsubscribe has already torn everything down, so no
  // reconnect is scheduled.
  if (channels_.empty()) return;
  std::weak_ptr<RealtimeClient> weak = weak_from_this();
  // socketAttempts_ counts consecutive losses: the first waits 1 s, the second 2 s, the third 5 s.
  reconnect_ = clock_->singleShot(retryDelay(socketAttempts_++), [weak]() {
    if (auto self = weak.lock()) self->connectSocket();
  });
}

void RealtimeClient::beat() {
  if (!connected_) return;
  // A heartbeat still unanswered at the next beat, 25 s later, counts as a dead connection.
  if (unansweredBeat_) {
    connectionLost("The realtime server missed a heartbeat");
    return;
  }
  // The ref is kept until handleMessage sees a phoenix phx_reply carrying the same ref.
  unansweredBeat_ = send("phoenix", "heartbeat", Json::object());
}

void RealtimeClient::join(int id) {
  auto it = channels_.find(id);
  if (it == channels_.end()) return;
  Channel& channel = it->second;
  // The join asks for every event on the table in the public schema, filtered server-side, and
  // carries the current access token.
  const Json payload = {{"config",
                         {{"broadcast", {{"ack", false}, {"self", false}}},
                          {"presence", {{"key", ""}}},
                          {"postgres_changes", Json::array({{{"event", "*"},
                                                             {"schema", "public"},
                                                             {"table", channel.table},
                                                             {"filter", channel.filter}}})},
                          {"private", false}}},
                        {"access_token", accessToken_()}};
  // The joinRef also serves as this message's ref. The server's phx_reply therefore carries it,
  // which tells it apart from replies to older joins.
  channel.state = ChannelState::joining;
  channel.joinRef = nextRef();
  send(channel.topic, "phx_join", payload, channel.joinRef, channel.joinRef);
  std::weak_ptr<RealtimeClient> weak = weak_from_this();
  // If no ok reply arrives within kJoinTimeout (10 s), the channel fails and is rescheduled. An ok
  // reply cancels this timer.
  channel.joinTimeout = clock_->singleShot(kJoinTimeout, [weak, id]() {
    if (auto self = weak.lock()) self->channelFailed(id, "The realtime join timed out");
  });
}

void RealtimeClient::channelFailed(int id, const std::string& why) {
  auto it = channels_.find(id);
  if (it == channels_.end()) return;
  kLog.warning(why + " (" + it->second.table + ")");
  // The channel is closed before the rejoin is scheduled and before the handler runs, so a late
  // reply to the failed join is ignored.
  it->second.state = ChannelState::closed;
  it->second.joinTimeout.cancel();
  scheduleRejoin(id);
  // The handler is copied out first because calling it may unsubscribe and erase the channel it
  // lives in.
  auto onError = it->second.handler.onError;
  if (onError) onError(std::make_exception_ptr(BackendException(why)));
}

void RealtimeClient::scheduleRejoin(int id) {
  auto it = channels_.find(id);
  if (it == channels_.end()) return;
  std::weak_ptr<RealtimeClient> weak = weak_from_this();
  // attempts counts failed joins since the last ok reply, which resets it. Two failures in a row
  // wait 1 s, then 2 s.
  it->second.retry = clock_->singleShot(retryDelay(it->second.attempts++), [weak, id]() {
    auto self = weak.lock();
    if (!self) return;
    // If the socket dropped meanwhile, this reconnects instead; onConnected then joins this
    // channel along with the others.
    if (self->connected_) {
      self->join(id);
    } else {
      self->connectSocket();
    }
  });
}

void RealtimeClient::onMessage(const QString& text) {
  // Called from the socket's signal: nothing a server sends may escape into the event loop.
  try {
    // Unparseable text becomes a discarded value, which handleMessage drops as a non-object. The
    // catch covers exceptions from the handlers and from mistyped fields.
    handleMessage(Json::parse(text.toStdString(), nullptr, false));
  } catch (...) {
    kLog.warning("Ignored a malformed realtime message: " +
                 foundation::errorText(std::current_exception()));
  }
}

void RealtimeClient::handleMessage(const Json& message) {
  if (!message.is_object()) return;
  const std::string topic = message.value("topic", "");
  const std::string event = message.value("event", "");
  Json payload = message.value("payload", Json::object());
  // A non-object payload is replaced so the payload.value lookups below cannot throw.
  if (!payload.is_object()) payload = Json::object();
  const auto refIt = message.find("ref");
  // A missing or non-string ref becomes empty. No heartbeat or join ref is empty, because refs
  // start at "1".
  const std::string ref =
      refIt != message.end() && refIt->is_string() ? refIt->get<std::string>() : std::string();
  if (topic == "phoenix") {
    // On the phoenix topic only heartbeat replies matter; every other message there is dropped.
    if (event == "phx_reply" && unansweredBeat_ && ref == *unansweredBeat_) unansweredBeat_.reset();
    return;
  }
  int id = -1;
  // Linear search by topic. Topics are distinct because each ends in its channel id.
  for (const auto& [key, channel] : channels_)
    if (channel.topic == topic) id = key;
  if (id < 0) return;
  Channel& channel = channels_.at(id);
  if (event == "phx_reply") {
    // Replies to anything but the current join, such as old joins or access_token messages, fail
    // the state or ref check and are ignored.
    if (channel.state != ChannelState::joining || ref != channel.joinRef) return;
    if (payload.value("status", "") != "ok") {
      channelFailed(id, "The realtime join was refused");
      return;
    }
    channel.state = ChannelState::joined;
    channel.attempts = 0;
    channel.joinTimeout.cancel();
    // Runs after every successful join, rejoins included. The copy keeps the function alive if the
    // call erases its own channel.
    if (auto onSubscribed = channel.handler.onSubscribed) onSubscribed();
  } else if (event == "system") {
    if (payload.value("status", "") == "error")
      channelFailed(id, "The realtime subscription failed");
  } else if (event == "phx_error" || event == "phx_close") {
    channelFailed(id, "The realtime channel was closed by the server");
  } else if (event == "postgres_changes") {
    // Changes without data are dropped. onChange receives the data object as sent.
    if (auto onChange = channel.handler.onChange; onChange && payload.contains("data"))
      onChange(payload["data"]);
  }
}

std::string RealtimeClient::nextRef() { return std::to_string(++nextRef_); }

std::string RealtimeClient::send(const std::string& topic, const std::string& event,
                                 const Json& payload, const std::string& joinRef, std::string ref) {
  // A message without a given ref gets a fresh one; join passes its joinRef here.
  if (ref.empty()) ref = nextRef();
  const Json message = {{"topic", topic},
                        {"event", event},
                        {"payload", payload},
                        {"ref", ref},
                        {"join_ref", joinRef.empty() ? Json() : Json(joinRef)}};
  // While not connected the message is dropped, but its ref is still returned.
  if (socket_ && connected_) socket_->sendTextMessage(QString::fromStdString(message.dump()));
  return ref;
}

}  // namespace sdk::backend
