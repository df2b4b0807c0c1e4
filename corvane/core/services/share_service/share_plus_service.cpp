/*
 * Implements ShareService over a platform share sheet. Text and URLs go to the sheet as text,
 * files and images as file lists, and each success reports share_used with its content type. Image
 * bytes are first written to a new file in a private folder under the temporary folder. The file
 * is named from the clock's milliseconds and the extension its first bytes suggest. When the share
 * call ends, whether it succeeded or not, the file's removal is scheduled on the clock; failures
 * are logged and rethrown.
 */
#include "corvane/core/services/share_service/share_plus_service.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "foundation/async/off_thread.h"
#include "foundation/log/log.h"
#include "platform/paths/private_files.h"

namespace corvane {

namespace {

const foundation::Log kImageLog("share", "SharePlusService.shareImageBytes");

// Must be called inside a catch block, because it reads the exception in flight.
void logFailure(const char* operation, const std::string& text) {
  const auto e = std::current_exception();
  foundation::Log("share", std::string("SharePlusService.") + operation)
      .error(text + foundation::errorText(e), e, foundation::stackTraceOf(e));
}

void reportUse(const char* contentType) {
  Analytics::log(std::string(analytics_events::kShareUsed),
                 foundation::Json{{"content_type", contentType}});
}

// Returns false for data shorter than the prefix, so std::equal never reads past the end.
bool startsWith(const foundation::Bytes& bytes, std::initializer_list<std::uint8_t> prefix) {
  if (bytes.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

SharePlusService::SharePlusService(std::shared_ptr<platform::ShareSheet> sheet,
                                   std::shared_ptr<platform::Paths> paths,
                                   std::shared_ptr<foundation::Clock> clock)
    : sheet_(std::move(sheet)), paths_(std::move(paths)), clock_(std::move(clock)) {}

std::string SharePlusService::imageExtension(const foundation::Bytes& bytes) {
  // Data under two bytes matches none of the signatures below and is named png, like any unknown
  // data.
  if (bytes.size() < 2) return "png";
  if (startsWith(bytes, {0xFF, 0xD8})) return "jpg";
  if (startsWith(bytes, {0x89, 0x50, 0x4E, 0x47})) return "png";
  if (startsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
      startsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
    return "gif";
  return "png";
}

QCoro::Task<void> SharePlusService::shareText(std::string text) {
  try {
    auto shared = sheet_->shareText(std::move(text));
    co_await std::move(shared);
    reportUse("text");
  } catch (...) {
    logFailure("shareText", "Error sharing text: ");
    throw;
  }
}

QCoro::Task<void> SharePlusService::shareUrl(std::string url) {
  try {
    // A URL reaches the share sheet as plain text; only the analytics content type sets it apart.
    auto shared = sheet_->shareText(std::move(url));
    co_await std::move(shared);
    reportUse("url");
  } catch (...) {
    logFailure("shareUrl", "Error sharing URL: ");
    throw;
  }
}

QCoro::Task<void> SharePlusService::shareFile(std::string path) {
  try {
    auto shared = sheet_->shareFiles({std::move(path)});
    co_await std::move(shared);
    reportUse("file");
  } catch (...) {
    logFailure("shareFile", "Error sharing file: ");
    throw;
  }
}

QCoro::Task<void> SharePlusService::shareWrittenImage(foundation::Bytes bytes, std::string& path) {
  // A private folder and an exclusive create: the shared temporary folder
  // would let another user read the image or plant a link at its name.
  const std::string temporary = paths_->temporaryFolder();
  // The name stem looks like shared_image_<ms>. Two images written in the same millisecond are
  // kept apart by the numeric suffixes added below.
  const std::string stem = "shared_image_" + std::to_string(clock_->now().millisecondsSinceEpoch());
  const std::string extension = imageExtension(bytes);
  // The image may be megabytes: written on a pool thread, not the UI's.
  auto written = foundation::offUiThread([&temporary, &stem, &extension, &bytes] {
    const std::string folder = platform::privateFolderIn(temporary);
    // Up to 100 names are tried: attempt 0 has no suffix, and attempts 1 to 99 add "-1" to "-99".
    // An existing file moves on to the next name, and a clash on the last name rethrows
    // PrivateFileExists.
    for (int attempt = 0;; ++attempt) {
      const std::string name =
          stem + (attempt ? "-" + std::to_string(attempt) : std::string()) + "." + extension;
      try {
        return platform::createPrivateFile(folder, name, bytes);
      } catch (const platform::PrivateFileExists&) {
        if (attempt >= 99) throw;
      }
    }
  });
  // path is set only once the file exists. If writing failed, the caller's cleanup sees an empty
  // path.
  path = co_await std::move(written);
  auto shared = sheet_->shareFiles({path});
  co_await std::move(shared);
  reportUse("image");
}

QCoro::Task<void> SharePlusService::shareImageBytes(foundation::Bytes bytes) {
  std::string path;
  std::exception_ptr failure;
  try {
    // path is passed by reference so it survives a failure in the share sheet, and the written
    // file can still be removed.
    auto shared = shareWrittenImage(std::move(bytes), path);
    co_await std::move(shared);
  } catch (...) {
    failure = std::current_exception();
    logFailure("shareImageBytes", "Error sharing image bytes: ");
  }
  // Removal is scheduled before the rethrow, so a file left by a failed share is removed too.
  if (!path.empty()) scheduleRemoval(path);
  if (failure) std::rethrow_exception(failure);
}

void SharePlusService::scheduleRemoval(const std::string& path) {
  // The callback copies the path because the caller's string is gone by the time it runs. ENOENT
  // is not logged: a file that is already gone counts as removed.
  clock_->singleShot(kTemporaryImageLifetime, [path]() {
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
      kImageLog.error("Error deleting temporary image file: " + path + ": " + std::strerror(errno));
  });
}

}  // namespace corvane
