/*
 * Asks the host, over a method channel, to paste into the application with the given bundle id,
 * and turns the host's reply into a bool. A true reply is counted in analytics. If the call or the
 * reply fails, the error is logged with its stack trace and then rethrown, so the caller sees the
 * same exception.
 */
#include "corvane/core/services/paste_to_app_service/method_channel_paste_to_app_service.h"

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "corvane/core/platform/channel_replies.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

// This file has one logger, named after pasteToApp, which is its only method that logs.
const foundation::Log kLog("paste", "MethodChannelPasteToAppService.pasteToApp");

}  // namespace

MethodChannelPasteToAppService::MethodChannelPasteToAppService()
    : channel_("tarvolt/paste_to_app") {}

MethodChannelPasteToAppService::MethodChannelPasteToAppService(engine::BinaryMessenger& messenger)
    : channel_("tarvolt/paste_to_app", messenger) {}

QCoro::Task<bool> MethodChannelPasteToAppService::pasteToApp(std::string bundleId) {
  try {
    // The bundle id goes to the host under the key "bundleId" with the method
    // "pasteToFrontmostApp". The host side must listen for these exact names.
    auto call = channel_.invokeMethod("pasteToFrontmostApp",
                                      engine::EncodableMap{{"bundleId", std::move(bundleId)}});
    const engine::EncodableValue reply = co_await std::move(call);
    // boolReply decides what counts as a successful paste. Analytics is logged only for a true
    // reply, so a refused paste is not counted.
    const bool pasted = boolReply(reply);
    if (pasted) Analytics::log(std::string(analytics_events::kPasteToAppUsed));
    co_return pasted;
  } catch (...) {
    auto e = std::current_exception();
    kLog.error("Error pasting to app: " + foundation::errorText(e), e, foundation::stackTraceOf(e));
    // The error is rethrown after logging because the interface promises that errors reach the
    // caller.
    throw;
  }
}

}  // namespace corvane
