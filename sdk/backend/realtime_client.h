#pragma once

#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/async/clock.h"
#include "foundation/json/json.h"

#include <qcoro/qcorotask.h>

class QWebSocket;

namespace sdk::backend {

// What a channel tells its owner. Called on the UI thread, never from inside subscribe().
struct RealtimeChannelHandler {
  std::function<void()> onSubscribed;                          // after every successful join
  std::function<void(const foundation::Json& data)> onChange;  // payload "data" of a change
  std::function<void(std::exception_ptr)> onError;             // the channel rejoins by itself
};

// Phoenix v1 JSON over one websocket: channels on postgres changes, the heartbeat, rejoining
// after failures, the access token of every joined channel. UI thread only. Made with
// make_shared.
class RealtimeClient : public std::enable_shared_from_this<RealtimeClient> {
 public:
  static constexpr auto kHeartbeat = std::chrono::seconds(25);
  static constexpr auto kJoinTimeout = std::chrono::seconds(10);

  // address: the websocket address with its apikey and vsn query. accessToken: the JWT the
  // joins carry (the publishable key with no session).
  RealtimeClient(QUrl address, std::function<std::string()> accessToken,
                 std::shared_ptr<foundation::Clock> clock);
  ~RealtimeClient();
  RealtimeClient(const RealtimeClient&) = delete;
  RealtimeClient& operator=(const RealtimeClient&) = delete;

  // Joins "realtime:public:<table>:<n>" on the changes of the table matching the filter
  // ("<col>=eq.<value>"); connects first when needed. Returns the channel's id.
  int subscribe(std::string table, std::string filter, RealtimeChannelHandler handler);
  // Leaves the channel; the socket closes with the last one.
  void unsubscribe(int id);
  // Sends the new token on every joined channel (and uses it for later joins).
  void setAuth(const std::string& token);

  bool isConnected() const;
  std::size_t channelCount() const { return channels_.size(); }

  // Delays between rejoin attempts: 1, 2, 5, 10 s, then 10 s.
  static foundation::Duration retryDelay(int attempt);

 private:
  enum class ChannelState { closed, joining, joined };
  struct Channel {
    std::string topic;
    std::string table;
    std::string filter;
    RealtimeChannelHandler handler;
    ChannelState state = ChannelState::closed;
    std::string joinRef;
    int attempts = 0;
    foundation::TimerHandle retry;
    foundation::TimerHandle joinTimeout;
  };

  void connectSocket();
  static QCoro::Task<void> open(std::weak_ptr<RealtimeClient> weak,
                                std::shared_ptr<QWebSocket> socket, std::uint64_t generation,
                                QUrl address);
  void onConnected();
  void connectionLost(const std::string& why);
  void releaseSocket();
  void onMessage(const QString& text);
  void handleMessage(const foundation::Json& message);
  void join(int id);
  void channelFailed(int id, const std::string& why);
  void scheduleRejoin(int id);
  void beat();
  std::string nextRef();
  // Sends one message (dropped while not connected); returns its ref.
  std::string send(const std::string& topic, const std::string& event,
                   const foundation::Json& payload, const std::string& joinRef = {},
                   std::string ref = {});

  QUrl address_;
  std::function<std::string()> accessToken_;
  std::shared_ptr<foundation::Clock> clock_;
  std::shared_ptr<QWebSocket> socket_;
  // Bumped whenever a socket is let go, so its late signals are ignored.
  std::uint64_t generation_ = 0;
  bool connected_ = false;
  int socketAttempts_ = 0;
  foundation::TimerHandle reconnect_;
  foundation::TimerHandle heartbeat_;
  std::optional<std::string> unansweredBeat_;
  std::uint64_t nextRef_ = 0;
  int nextChannel_ = 0;
  std::map<int, Channel> channels_;
};

}  // namespace sdk::backend
