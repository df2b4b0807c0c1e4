#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"
#include "foundation/json/json.h"
#include "sdk/transport/http_transport.h"

namespace sdk {

struct AnalyticsClientOptions {
  std::string endpoint;  // the measurement endpoint
  std::string appId;
  std::string apiSecret;  // sent as a query parameter; never logged
  // How long an event may wait for others to share its request.
  foundation::Duration flushDelay = std::chrono::seconds(2);

  static AnalyticsClientOptions fromBuildSettings();
};

// Gives the id under which this installation's events are counted.
using InstanceIdSource = std::function<QCoro::Task<std::string>()>;

// Our client of the analytics service: checks each event against the service's rules, queues it
// and POSTs the queue in batches. Without endpoint, app id and secret it is off and every call
// returns at once. Made with make_shared. UI thread only.
class AnalyticsClient : public std::enable_shared_from_this<AnalyticsClient> {
 public:
  static constexpr std::size_t kMaxBatch = 25;
  static constexpr std::size_t kMaxNameLength = 40;
  static constexpr std::size_t kMaxParameters = 25;
  static constexpr std::size_t kMaxTextValueLength = 100;

  AnalyticsClient(AnalyticsClientOptions options, std::shared_ptr<HttpTransport> transport,
                  std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~AnalyticsClient();
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  bool isEnabled() const { return enabled_; }
  void setInstanceIdSource(InstanceIdSource source) { instanceIdSource_ = std::move(source); }

  // Queues the event; one that breaks the service's rules is logged and dropped.
  void logEvent(std::string name, std::optional<foundation::Json> parameters = std::nullopt);
  // Sends everything queued now.
  QCoro::Task<void> flush();
  std::size_t queuedEvents() const { return queue_.size(); }

  // Why the service would refuse the event, or nothing when it is valid.
  static std::optional<std::string> violation(const std::string& name,
                                              const foundation::Json& parameters);

  // The process-wide client, set up from the build settings at first use.
  static std::shared_ptr<AnalyticsClient> instance();

 private:
  struct Event {
    std::string name;
    foundation::Json parameters;
  };
  QCoro::Task<std::string> instanceId();
  QUrl batchUrl() const;

  AnalyticsClientOptions options_;
  std::shared_ptr<HttpTransport> transport_;
  std::shared_ptr<foundation::Clock> clock_;
  bool enabled_ = false;
  InstanceIdSource instanceIdSource_;
  std::string fallbackInstanceId_;
  std::deque<Event> queue_;
  foundation::TimerHandle flushTimer_;
};

}  // namespace sdk
