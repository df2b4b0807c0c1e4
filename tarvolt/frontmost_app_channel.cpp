#include "tarvolt/frontmost_app_channel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThreadPool>

namespace tarvolt {

FrontmostAppChannel::FrontmostAppChannel(std::shared_ptr<OsServices> os,
                                         engine::BinaryMessenger& messenger)
    : os_(std::move(os)), channel_(kName, messenger) {
  channel_.setMethodCallHandler(
      [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        handle(call, std::move(result));
      });
}

std::optional<std::string> FrontmostAppChannel::pngBase64(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") || png.isEmpty()) return std::nullopt;
  return png.toBase64().toStdString();
}

void FrontmostAppChannel::handle(const engine::MethodCall& call,
                                 std::unique_ptr<engine::MethodResult> result) {
  if (call.method != "get") {
    result->notImplemented();
    return;
  }
  FrontmostApplication app = os_->frontmostApplication();
  std::shared_ptr<engine::MethodResult> reply(std::move(result));
  // Encoding a large icon must not hold up the UI thread; the answer goes
  // back to it.
  QThreadPool::globalInstance()->start([app = std::move(app), reply]() {
    std::optional<std::string> icon = app.icon ? pngBase64(*app.icon) : std::nullopt;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [reply, bundleId = app.bundleId, name = app.name, icon = std::move(icon)]() {
          engine::EncodableMap map{{"bundle_id", bundleId}, {"name", name}};
          map.set("icon", icon ? engine::EncodableValue(*icon) : engine::EncodableValue());
          reply->success(engine::EncodableValue(std::move(map)));
        },
        Qt::QueuedConnection);
  });
}

FrontmostAppChannel::~FrontmostAppChannel() { channel_.setMethodCallHandler({}); }

}  // namespace tarvolt
