/*
 * Answers "pasteToFrontmostApp" calls on the channel. handle checks the arguments, the
 * accessibility permission and the running applications, each failure answering its own error
 * code, then activates the first match. pasteWhenActive then waits kKeysDelay and checks that the
 * application is active. If it is not, it activates the application again and waits again, up to
 * kActivationAttempts checks in all. Only then does it post the paste keys and answer true.
 */
#include "tarvolt/paste_to_app_channel.h"

namespace tarvolt {

namespace {

// The id when the arguments are a map with text keys holding a text under "bundleId".
std::optional<std::string> bundleIdOf(const engine::EncodableValue& arguments) {
  const auto* map = arguments.getIf<engine::EncodableMap>();
  if (!map) return std::nullopt;
  // A single non-text key rejects the whole map, even when "bundleId" is present and valid.
  for (const auto& [key, value] : *map)
    if (!key.isString()) return std::nullopt;
  const auto* id = map->find("bundleId");
  if (!id || !id->isString()) return std::nullopt;
  return id->asString();
}

}  // namespace

PasteToAppChannel::PasteToAppChannel(std::shared_ptr<OsServices> os,
                                     engine::BinaryMessenger& messenger,
                                     std::shared_ptr<foundation::Clock> clock)
    : os_(std::move(os)), clock_(std::move(clock)), channel_(kName, messenger) {
  // The handler captures this, which is why the destructor has to clear it.
  channel_.setMethodCallHandler(
      [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        handle(call, std::move(result));
      });
}

void PasteToAppChannel::handle(const engine::MethodCall& call,
                               std::unique_ptr<engine::MethodResult> result) {
  if (call.method != "pasteToFrontmostApp") {
    result->notImplemented();
    return;
  }
  const auto bundleId = bundleIdOf(call.arguments);
  if (!bundleId) {
    result->error("INVALID_ARGS", "Missing bundleId");
    return;
  }
  if (!os_->isAccessibilityTrusted()) {
    result->error("NO_PERMISSION", "Accessibility permission not granted");
    return;
  }
  const auto apps = os_->runningApplications(*bundleId);
  if (apps.empty()) {
    result->error("APP_NOT_FOUND", "Target app not running");
    return;
  }
  // Only the first application in the list is targeted.
  os_->activate(apps.front());
  // The result becomes shared so that each scheduled retry's callback can hold it; exactly one of
  // error or success is sent along the chain.
  pasteWhenActive(os_, clock_, apps.front(),
                  std::shared_ptr<engine::MethodResult>(std::move(result)), 1);
}

// This is static, and its callback copies os and clock instead of capturing this, so a pending
// timer never touches the channel object.
void PasteToAppChannel::pasteWhenActive(std::shared_ptr<OsServices> os,
                                        std::shared_ptr<foundation::Clock> clock,
                                        RunningApplication app,
                                        std::shared_ptr<engine::MethodResult> reply, int attempt) {
  // The target needs a moment to take the keyboard focus.
  clock->singleShot(kKeysDelay, [os, clock, app, reply, attempt]() {
    if (!os->isActive(app)) {
      // With the defaults, the checks come at 100 ms, 200 ms and so on up to 1500 ms. If the
      // fifteenth check still fails, the call answers kNotActivated.
      if (attempt < kActivationAttempts) {
        os->activate(app);
        pasteWhenActive(os, clock, app, reply, attempt + 1);
        return;
      }
      // The keys would land in whatever has the focus.
      reply->error(kNotActivated, "Target app could not be brought to the front");
      return;
    }
    os->postPasteKeys();
    reply->success(true);
  });
}

PasteToAppChannel::~PasteToAppChannel() { channel_.setMethodCallHandler({}); }

}  // namespace tarvolt
