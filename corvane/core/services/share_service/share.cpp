/*
 * Routes the static share calls to one process-wide ShareService, held in a function-local shared
 * pointer. setService replaces it and service returns it. Each share call takes a copy of the
 * pointer first, so a service replaced while a share is awaiting stays alive until that share
 * ends. With no service set, each call logs at info level under its own operation name, then
 * returns without sharing or throwing.
 */
#include "corvane/core/services/share_service/share.h"

#include "foundation/log/log.h"

namespace corvane {

namespace {

// The static is created on first use, so setService works no matter when it is first called.
std::shared_ptr<ShareService>& current() {
  static std::shared_ptr<ShareService> service;
  return service;
}

// The service, or nothing after logging under "Share.<operation>".
std::shared_ptr<ShareService> serviceFor(const char* operation) {
  auto service = current();
  if (!service)
    foundation::Log("share", std::string("Share.") + operation)
        .info("Share service not initialized");
  return service;
}

}  // namespace

void Share::setService(std::shared_ptr<ShareService> service) { current() = std::move(service); }

std::shared_ptr<ShareService> Share::service() { return current(); }

QCoro::Task<void> Share::shareText(std::string text) {
  auto service = serviceFor("shareText");
  // With no service the task simply completes, so callers need not check for setup.
  if (!service) co_return;
  auto shared = service->shareText(std::move(text));
  co_await std::move(shared);
}

QCoro::Task<void> Share::shareUrl(std::string url) {
  auto service = serviceFor("shareUrl");
  if (!service) co_return;
  auto shared = service->shareUrl(std::move(url));
  co_await std::move(shared);
}

QCoro::Task<void> Share::shareImageBytes(foundation::Bytes bytes) {
  auto service = serviceFor("shareImageBytes");
  if (!service) co_return;
  auto shared = service->shareImageBytes(std::move(bytes));
  co_await std::move(shared);
}

QCoro::Task<void> Share::shareFile(std::string path) {
  auto service = serviceFor("shareFile");
  if (!service) co_return;
  auto shared = service->shareFile(std::move(path));
  co_await std::move(shared);
}

}  // namespace corvane
