#include "corvane/core/clipboard_manager/impl/flutter_clipboard_manager.h"

#include "corvane/core/clipboard_manager/clipboard_data_hash_ext.h"
#include "corvane/core/clipboard_manager/with_timeout.h"
#include "corvane/core/extensions/string_extensions.h"
#include "corvane/core/platform/source_app/source_app_model.h"
#include "foundation/async/off_thread.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kContentLog("clipboard", "FlutterClipboardManager.getClipboardContent");
const foundation::Log kWatchLog("clipboard", "FlutterClipboardManager.watchClipboard");
const foundation::Log& captureLog() {
  static const foundation::Log log("clipboard", "FlutterClipboardManager");
  return log;
}

std::size_t capturedSize(const ClipboardData& data) {
  return (data.content ? data.content->size() : 0) +
         (data.htmlContent ? data.htmlContent->size() : 0) +
         (data.imageBytes ? data.imageBytes->size() : 0);
}
}  // namespace

FlutterClipboardManager::FlutterClipboardManager(
    std::shared_ptr<SourceAppProvider> sourceAppProvider,
    std::shared_ptr<platform::ClipboardAccess> access,
    std::shared_ptr<platform::ClipboardWatcher> watcher,
    std::shared_ptr<foundation::StreamController<ClipboardData>> channel,
    std::shared_ptr<foundation::Clock> clock)
    : sourceAppProvider_(std::move(sourceAppProvider)),
      access_(std::move(access)),
      watcher_(std::move(watcher)),
      channel_(std::move(channel)),
      clock_(std::move(clock)) {}

void FlutterClipboardManager::initialize() {
  watcher_->addListener(this);
  foundation::detach(seed(shared_from_this()), "Seeding the clipboard hash",
                     "FlutterClipboardManager");
  foundation::detach(watcher_->start(), "Starting the clipboard watcher",
                     "FlutterClipboardManager");
}

QCoro::Task<void> FlutterClipboardManager::seed(std::shared_ptr<FlutterClipboardManager> self) {
  try {
    const unsigned changesBefore = self->changes_;
    auto read = self->getClipboardContent();
    auto data = co_await std::move(read);
    // A check that published while this read ran knows a newer hash. A change told while it
    // ran may be what it read (an owner that answered late): then it is no launch content,
    // and the check of that change must see it as new.
    if (data && !self->lastHash_ && self->changes_ == changesBefore)
      self->lastHash_ = contentHashOf(*data);
  } catch (...) {
    // What was there at launch is only a guard; failing to read it is harmless.
  }
}

void FlutterClipboardManager::onClipboardChanged() {
  if (disposed_) return;
  ++changes_;
  if (busy_) {
    // Not queued: one more check after the running one sees the newest content.
    changedDuringCheck_ = true;
    return;
  }
  foundation::detach(runChecks(shared_from_this()), "Checking the clipboard",
                     "FlutterClipboardManager");
}

QCoro::Task<void> FlutterClipboardManager::runChecks(
    std::shared_ptr<FlutterClipboardManager> self) {
  self->busy_ = true;
  do {
    self->changedDuringCheck_ = false;
    auto check = self->checkOnce();
    co_await std::move(check);
  } while (self->changedDuringCheck_ && !self->disposed_);
  self->busy_ = false;
}

QCoro::Task<void> FlutterClipboardManager::checkOnce() {
  try {
    const unsigned writesBefore = writes_;
    auto read = getClipboardContent();
    auto data = co_await std::move(read);
    if (!data) co_return;
    const std::string hash = contentHashOf(*data);
    if (lastHash_ == hash) co_return;
    // A write made while this read ran owns the last hash; the change it
    // causes must still be recognised as our own.
    if (writes_ == writesBefore) lastHash_ = hash;
    // Moved: a capture of many megabytes is not copied on its way to the listeners.
    if (!disposed_) channel_->add(std::move(*data));
  } catch (...) {
    auto e = std::current_exception();
    captureLog().error("Error checking clipboard change", e, foundation::stackTraceOf(e));
  }
}

namespace {

// The steps of the capture rule; each takes its kind when it yields a record.
// What the rule leaves out, or keeps although it is damaged, is said in one
// line without the content.
bool takeFiles(ClipboardData& data, const std::vector<std::string>& files) {
  for (const auto& path : files) {
    if (path.empty()) continue;
    data.type = ClipboardContentType::file;
    data.filePath = path;
    data.content = path;
    if (files.size() > 1)
      captureLog().info("The copied file list holds " + std::to_string(files.size()) +
                        " entries; only its first local file is kept");
    return true;
  }
  return false;
}

bool takeImage(ClipboardData& data, std::optional<foundation::Bytes> image) {
  if (!image || image->empty()) return false;
  if (const auto damage = platform::pngDamage(*image))
    captureLog().warning("The copied image (" + std::to_string(image->size()) +
                         " bytes) is not a complete PNG: " + *damage +
                         "; it is kept as it was offered");
  data.type = ClipboardContentType::image;
  data.imageBytes = std::move(*image);
  return true;
}

bool takeHtml(ClipboardData& data, const std::optional<std::string>& html) {
  if (!html || html->empty()) return false;
  data.type = ClipboardContentType::html;
  data.htmlContent = *html;
  data.content = *html;
  return true;
}

bool takeText(ClipboardData& data, std::optional<std::string> text) {
  if (!text || text->empty()) return false;
  data.type = isUrl(*text) ? ClipboardContentType::url : ClipboardContentType::text;
  data.content = std::move(*text);
  return true;
}

}  // namespace

QCoro::Task<std::optional<ClipboardData>> FlutterClipboardManager::readContent() {
  ClipboardData data;
  data.timestamp = clock_->now().toUtc();

  // One consistent read when the access offers it.
  auto readAll = access_->readSnapshot();
  auto snapshot = co_await std::move(readAll);
  if (snapshot) {
    if (takeFiles(data, snapshot->filePaths) || takeImage(data, std::move(snapshot->image)) ||
        takeHtml(data, snapshot->html) || takeText(data, std::move(snapshot->text)))
      co_return data;
    co_return std::nullopt;
  }

  auto readFiles = access_->readFilePaths();
  const auto files = co_await std::move(readFiles);
  if (takeFiles(data, files)) co_return data;

  auto readImage = access_->readImage();
  auto image = co_await std::move(readImage);
  if (takeImage(data, std::move(image))) co_return data;

  auto readHtml = access_->readHtml();
  auto html = co_await std::move(readHtml);
  if (takeHtml(data, html)) co_return data;

  auto readText = access_->readText();
  auto text = co_await std::move(readText);
  if (takeText(data, std::move(text))) co_return data;
  co_return std::nullopt;
}

QCoro::Task<foundation::Json> FlutterClipboardManager::sourceAppMetadata() {
  try {
    auto query = sourceAppProvider_->getFrontmostApp();
    auto limited = withTimeout(std::move(query), kSourceAppTimeout, clock_);
    auto app = co_await std::move(limited);
    if (!app) co_return foundation::Json::object();
    co_return foundation::Json{{"source_app", SourceAppModel::fromEntity(*app).toJsonWithIcon()}};
  } catch (...) {
    auto e = std::current_exception();
    const auto trace = foundation::stackTraceOf(e);
    kContentLog.error(
        "Error getting source app: " + foundation::errorText(e) + " at " + trace.toString(), e,
        trace);
    co_return foundation::Json::object();
  }
}

QCoro::Task<std::optional<ClipboardData>> FlutterClipboardManager::getClipboardContent() {
  auto read = readContent();
  auto data = co_await std::move(read);
  if (!data) co_return std::nullopt;
  if (capturedSize(*data) < kLargeCapture) {
    auto lookup = sourceAppMetadata();
    data->metadata = co_await std::move(lookup);
    data->contentHash = computedContentHash(*data);
    co_return data;
  }
  // Megabytes of text or image: hashed on a pool thread, so the UI does not stall, while the
  // source application is asked for. The hash reads only the content; the metadata is the one
  // member written meanwhile.
  const ClipboardData* captured = &*data;
  auto hashing = foundation::offUiThread([captured] { return computedContentHash(*captured); });
  auto lookup = sourceAppMetadata();
  data->metadata = co_await std::move(lookup);
  data->contentHash = co_await std::move(hashing);
  co_return data;
}

QCoro::Task<void> FlutterClipboardManager::setClipboardContent(ClipboardData data) {
  ++writes_;
  switch (data.type) {
    case ClipboardContentType::file:
      if (data.filePath && !data.filePath->empty()) {
        auto write = access_->writeFilePaths({*data.filePath});
        co_await std::move(write);
      }
      break;
    case ClipboardContentType::html:
      if (data.htmlContent) {
        auto write = access_->writeText(*data.htmlContent);
        co_await std::move(write);
      }
      break;
    case ClipboardContentType::image:
      if (data.imageBytes) {
        auto write = access_->writeImage(*data.imageBytes);
        co_await std::move(write);
      }
      break;
    case ClipboardContentType::text:
    case ClipboardContentType::url:
      if (data.content) {
        auto write = access_->writeText(*data.content);
        co_await std::move(write);
      }
      break;
    case ClipboardContentType::unknown:
      break;
  }
  lastHash_ = contentHashOf(data);
}

foundation::Stream<ClipboardData> FlutterClipboardManager::watchClipboard() {
  auto source = channel_->stream();
  return foundation::Stream<ClipboardData>([source](foundation::Observer<ClipboardData> out) {
    // A capture with the hash of the one before it is skipped. Only the hash is kept: the
    // last capture itself may be many megabytes.
    auto lastHash = std::make_shared<std::optional<std::optional<std::string>>>();
    auto isNew = [lastHash](const ClipboardData& data) {
      if (*lastHash && **lastHash == data.contentHash) return false;
      *lastHash = data.contentHash;
      return true;
    };
    return source.listen(foundation::Observer<ClipboardData>{
        [out, isNew](const ClipboardData& data) {
          if (isNew(data) && out.onData) out.onData(data);
        },
        [](std::exception_ptr e) {
          kWatchLog.error("Error in watchClipboard stream", e, foundation::stackTraceOf(e));
        },
        out.onDone,
        // A listener that takes the capture gets it moved when it is the source's last.
        [out, isNew](ClipboardData&& data) {
          if (!isNew(data)) return;
          if (out.onTake)
            out.onTake(std::move(data));
          else if (out.onData)
            out.onData(data);
        }});
  });
}

QCoro::Task<void> FlutterClipboardManager::dispose() {
  disposed_ = true;
  auto stop = watcher_->stop();
  co_await std::move(stop);
  watcher_->removeListener(this);
  channel_->close();
  co_return;
}

}  // namespace corvane
