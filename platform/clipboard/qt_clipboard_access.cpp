#include "platform/clipboard/qt_clipboard_access.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "platform/clipboard/clipboard_targets.h"
#include "platform/image/bounded_image.h"

namespace platform {

namespace {
const QMimeData* current() { return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard); }
}  // namespace

QCoro::Task<std::vector<std::string>> QtClipboardAccess::readFilePaths() {
  const QMimeData* mime = current();
  if (!mime || !mime->hasFormat("text/uri-list")) co_return std::vector<std::string>{};
  const QByteArray list = mime->data("text/uri-list");
  co_return pathsOfUriList(foundation::Bytes(list.begin(), list.end()));
}

QCoro::Task<std::optional<foundation::Bytes>> QtClipboardAccess::readImage() {
  const QMimeData* mime = current();
  if (!mime) co_return std::nullopt;
  // PNG as offered is kept byte for byte; other image kinds are converted.
  if (mime->hasFormat("image/png")) {
    const QByteArray raw = mime->data("image/png");
    if (!raw.isEmpty()) co_return foundation::Bytes(raw.begin(), raw.end());
  }
  // Converted from the bytes offered, within the decoding budget: Qt's own image of them would
  // be decoded whatever its size.
  for (const QString& type : mime->formats()) {
    if (!type.startsWith("image/")) continue;
    const QByteArray raw = mime->data(type);
    if (raw.isEmpty()) continue;
    co_return imageAsPng(type.toStdString(), foundation::Bytes(raw.begin(), raw.end()));
  }
  // An image put there by this process is decoded already.
  if (!mime->hasImage()) co_return std::nullopt;
  const QImage image = qvariant_cast<QImage>(mime->imageData());
  if (image.isNull()) co_return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) co_return std::nullopt;
  co_return foundation::Bytes(png.begin(), png.end());
}

QCoro::Task<std::optional<std::string>> QtClipboardAccess::readHtml() {
  // Only a copy without text: taking the HTML of every browser copy would
  // paste markup back as text.
  const QMimeData* mime = current();
  if (!mime || !mime->hasHtml() || mime->hasText()) co_return std::nullopt;
  co_return mime->html().toStdString();
}

QCoro::Task<std::optional<std::string>> QtClipboardAccess::readText() {
  const QMimeData* mime = current();
  if (!mime || !mime->hasText()) co_return std::nullopt;
  co_return mime->text().toStdString();
}

QCoro::Task<void> QtClipboardAccess::writeFilePaths(std::vector<std::string> paths) {
  QList<QUrl> urls;
  // GTK file managers paste files only from this form: "copy", then one URI a line, without
  // a newline after the last, as they write it themselves.
  QByteArray copiedFiles("copy");
  for (const auto& p : paths) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(p));
    urls << url;
    copiedFiles += '\n' + url.toEncoded();
  }
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  mime->setData("x-special/gnome-copied-files", copiedFiles);
  QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
  co_return;
}

QCoro::Task<void> QtClipboardAccess::writeImage(foundation::Bytes png) {
  auto* mime = new QMimeData;
  const QByteArray raw(reinterpret_cast<const char*>(png.data()), int(png.size()));
  // "image/png" is served as the stored bytes themselves, so reading our own
  // write back gives the item's hash; an image that decodes within the
  // decoding budget also goes out in the other formats Qt converts to.
  const BoundedImage image = platform::readImage({raw, {}});
  if (image.decoded()) mime->setImageData(image.image);
  mime->setData("image/png", raw);
  QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
  co_return;
}

QCoro::Task<void> QtClipboardAccess::writeText(std::string text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
  co_return;
}

}  // namespace platform
