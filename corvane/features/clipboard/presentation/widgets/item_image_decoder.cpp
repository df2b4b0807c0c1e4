#include "corvane/features/clipboard/presentation/widgets/item_image_decoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QThreadPool>
#include <algorithm>

namespace corvane {

namespace {

std::size_t weighEntry(DecodedImageCache::Budget unit, const DecodedImage& decoded) {
  if (unit == DecodedImageCache::Budget::entries) return 1;
  return std::max<std::size_t>(1, std::size_t(decoded.image.sizeInBytes()) / 1024);
}

// The item's bytes without a copy: valid while the item is.
QByteArray bytesOf(const ClipboardItem& item) {
  if (!ItemImageDecoder::fromBytes(item)) return {};
  const auto& bytes = *item.imageBytes;
  return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

QString filePathOf(const ClipboardItem& item) {
  if (ItemImageDecoder::fromBytes(item)) return {};
  return QString::fromStdString(item.filePath.value_or(""));
}

}  // namespace

DecodedImageCache::DecodedImageCache(std::size_t budget, Budget unit)
    : entries_(budget, [unit](const Entry& e) { return weighEntry(unit, *e.image); }) {}

std::shared_ptr<DecodedImage> DecodedImageCache::find(const std::string& key,
                                                      const std::string& version) {
  auto known = entries_.get(key);
  if (!known || known->version != version) return nullptr;
  return known->image;
}

void DecodedImageCache::put(const std::string& key, std::shared_ptr<DecodedImage> image,
                            const std::string& version) {
  entries_.put(key, Entry{version, std::move(image)});
}

ItemImageDecoder::ItemImageDecoder() : alive_(std::make_shared<Alive>()) {}

ItemImageDecoder::~ItemImageDecoder() = default;

bool ItemImageDecoder::fromBytes(const ClipboardItem& item) {
  return item.imageBytes && !item.imageBytes->empty();
}

QImage ItemImageDecoder::read(const QByteArray& bytes, const QString& filePath, const Read& read) {
  QBuffer buffer;
  QImageReader reader;
  if (!bytes.isEmpty()) {
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
  } else if (!filePath.isEmpty()) {
    reader.setFileName(filePath);
  } else {
    return {};
  }
  return read(reader);
}

std::optional<QImage> ItemImageDecoder::decode(std::shared_ptr<const void> holder,
                                               const ClipboardItem& item, Read read, Done done) {
  ++decodes_;
  if (fromBytes(item) && item.imageBytes->size() <= kInlineBytes)
    return ItemImageDecoder::read(bytesOf(item), {}, read);

  // Only the holder crosses to the pool with the item; the answer comes back on the UI thread
  // and is dropped when this decoder is gone.
  const ClipboardItem* source = &item;
  std::weak_ptr<Alive> alive = alive_;
  QThreadPool::globalInstance()->start([holder = std::move(holder), source, read = std::move(read),
                                        done = std::move(done), alive]() mutable {
    QImage image = ItemImageDecoder::read(bytesOf(*source), filePathOf(*source), read);
    if (alive.expired()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done), image = std::move(image), alive]() {
          if (!alive.expired()) done(image);
        },
        Qt::QueuedConnection);
  });
  return std::nullopt;
}

}  // namespace corvane
