/*
 * Logs deep links. start() detaches a set-up coroutine that awaits the client's launch link and
 * logs it redacted. It then subscribes to the link stream and logs each link, or each stream error
 * with its stack trace, until dispose() cancels that subscription.
 */
#include "corvane/core/services/deep_link_service/app_links_deep_link_service.h"

#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "foundation/text/redacted_link.h"

namespace corvane {

namespace {
const foundation::Log kLog = foundation::Log::unnamed("links");  // no logger name
}  // namespace

// Returns at once; isLogging() stays false until the launch link has been read and the listener
// attached.
void AppLinksDeepLinkService::start() { foundation::detach(setUp(), "Deep link set-up"); }

QCoro::Task<void> AppLinksDeepLinkService::setUp() {
  auto initial = client_->getInitialLink();
  const std::optional<std::string> link = co_await std::move(initial);
  if (link) kLog.info("Initial deep link: " + foundation::redactedLink(*link));
  logging_ = client_->linkStream().listen(
      [](const std::string& received) {
        kLog.info("Stream deep link: " + foundation::redactedLink(received));
      },
      [](std::exception_ptr e) {
        kLog.error("Deep link stream error", e, foundation::stackTraceOf(e));
      });
}

QCoro::Task<void> AppLinksDeepLinkService::dispose() {
  logging_.cancel();
  co_return;
}

}  // namespace corvane
