#pragma once

#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/json/json.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/wait.h"

namespace test_support {

// One HTTP request the fake backend received.
struct BackendRequest {
  std::string method;
  std::string path;
  std::string rawQuery;                        // as sent, still encoded
  std::map<std::string, std::string> query;    // decoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& lowerCaseName) const;
  foundation::Json json() const;  // the body as JSON, null when it is none
};

// The backend on 127.0.0.1 for tests: its HTTP endpoints (authentication, REST tables) on one
// random port and its realtime websocket on another, both served on the test's thread (run the
// event loop to let it answer). Every request and message is checked against the protocol the
// client must speak; each breach is recorded in problems() (a test ends with it empty).
//
// Built-in behaviour:
// - POST /auth/v1/token?grant_type=pkce: a code announced by expectSignIn, with the verifier of
//   that challenge, gives a new session for its user; anything else 400.
// - POST /auth/v1/token?grant_type=refresh_token: a live refresh token gives a new session (the
//   old tokens die); an unknown one 400.
// - POST /auth/v1/logout?scope=local: a live access token ends its session (204); else 401.
// - GET /rest/v1/<table>?select=*&<col>=eq.<v>&limit=<n>, POST /rest/v1/<table>?on_conflict=<col>:
//   an in-memory table; an upsert also sends the change to the joined channels whose filter
//   matches the row.
// - The websocket: phx_join (answered "ok" with the postgres_changes ids, then a system
//   message), heartbeat, access_token, phx_leave.
class FakeBackend {
 public:
  static constexpr const char* kKey = "test-publishable-key";
  // QNetworkAccessManager sends a request once more when its connection breaks unanswered.
  static constexpr int kSendsOfABrokenRequest = 2;
  // The key column of the stored rows, as of the one table of this system (user_settings).
  static constexpr const char* kKeyColumn = "user_id";

  struct User {
    std::string id;
    std::string email;
    foundation::Json metadata = foundation::Json::object();
  };

  FakeBackend();
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  QUrl url() const;          // "http://127.0.0.1:<port>"
  QUrl realtimeUrl() const;  // "ws://127.0.0.1:<port>/realtime/v1/websocket", no query
  std::string key() const { return kKey; }

  // --- authentication
  // The "now" (epoch seconds) of the sessions' expires_at, and their lifetime.
  void setNow(std::int64_t epochSeconds) { now_ = epochSeconds; }
  void setExpiresIn(std::int64_t seconds) { expiresIn_ = seconds; }
  // Exchanging `code` with the verifier whose S256 challenge this is signs `user` in.
  void expectSignIn(std::string code, std::string challenge, User user);
  // A live session for the user (as a token reply), e.g. to store it before a test starts.
  foundation::Json issueSession(const User& user);
  bool isLiveAccessToken(const std::string& token) const;
  bool isLiveRefreshToken(const std::string& token) const;

  // --- tables
  void setRows(const std::string& table, std::vector<foundation::Json> rows);
  std::vector<foundation::Json> rows(const std::string& table) const;

  // --- scripting
  // The next request with this method and path (e.g. "POST", "/auth/v1/token") gets this reply
  // instead; one-shot, in the order given. status 0 breaks the connection without an answer (for
  // the request and the network layer's resends of it, kSendsOfABrokenRequest requests in all).
  void failNext(std::string method, std::string path, int status,
                foundation::Json body = foundation::Json::object());
  // While held, HTTP answers wait; release sends them.
  void holdReplies(bool hold);
  void releaseHeld();
  std::size_t heldReplies() const;
  // The status of later join replies ("ok", "error", or "none" for no reply at all); whether
  // heartbeats are answered.
  void setJoinStatus(std::string status) { joinStatus_ = std::move(status); }
  void setAnswerHeartbeats(bool answer) { answerHeartbeats_ = answer; }
  // Applies a change to the stored rows (keyed by kKeyColumn; a DELETE names its row in
  // oldRecord), then sends it to every joined channel of the table, matching its filter or not.
  void sendChange(const std::string& table, const std::string& type, foundation::Json record,
                  foundation::Json oldRecord = foundation::Json::object(),
                  foundation::Json columns = foundation::Json::array());
  // Sends phx_error on every joined channel.
  void sendChannelError();
  // Sends this text as it is on every websocket.
  void sendRaw(const std::string& text);
  // Closes every websocket from the server's side.
  void closeSockets();

  // --- what happened
  std::vector<BackendRequest> requests() const { return requests_; }
  std::vector<BackendRequest> requestsTo(const std::string& path) const;
  // Every websocket message received, in order.
  std::vector<foundation::Json> socketMessages() const { return socketMessages_; }
  std::vector<foundation::Json> socketMessages(const std::string& event) const;
  struct JoinedChannel {
    std::string topic;
    std::string table;
    std::string filter;
    std::string accessToken;
  };
  std::vector<JoinedChannel> joinedChannels() const;
  int socketConnections() const { return connections_; }
  std::vector<std::string> problems() const { return problems_; }

  // Runs the event loop until pred() holds (at most timeoutMs of wall time).
  static bool waitFor(const std::function<bool()>& pred, int timeoutMs = test_support::kWaitMs);

 private:
  struct Impl;
  std::int64_t now_ = 1735732800;  // 2025-01-01T12:00:00Z, FakeClock's default start
  std::int64_t expiresIn_ = 3600;
  std::string joinStatus_ = "ok";
  bool answerHeartbeats_ = true;
  std::vector<BackendRequest> requests_;
  std::vector<foundation::Json> socketMessages_;
  std::vector<std::string> problems_;
  int connections_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
