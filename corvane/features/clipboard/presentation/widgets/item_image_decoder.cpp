/*
 * Decodes clipboard item images either at once on the calling thread or through one shared queue
 * on the global thread pool, and keeps results in a weighted cache checked by version. decode
 * inspects a byte-backed picture's header and answers refused or small pictures inline; every
 * other picture becomes a job. At most kConcurrentDecodes jobs run at a time. Each posts its
 * result to the application object's thread and calls done only while the decoder's alive_ token
 * exists. DecodedImage turns a bounded read into the failed, tooLarge, size and image fields the
 * tiles show.
 */
#include "corvane/features/clipboard/presentation/widgets/item_image_decoder.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <deque>
#include <utility>

namespace corvane {

namespace {

std::size_t weighEntry(DecodedImageCache::Budget unit, const DecodedImage& decoded) {
  if (unit == DecodedImageCache::Budget::entries) return 1;
  // In kilobytes with a floor of 1, so even a tiny image counts: a 30×30 ARGB32 image is 3600
  // bytes, which gives 3.
  return std::max<std::size_t>(1, std::size_t(decoded.image.sizeInBytes()) / 1024);
}

// The item's bytes without a copy: valid while the item is.
QByteArray bytesOf(const ClipboardItem& item) {
  if (!ItemImageDecoder::fromBytes(item)) return {};
  const auto& bytes = *item.imageBytes;
  // fromRawData points at the item's vector, so no bytes are copied.
  return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

QString filePathOf(const ClipboardItem& item) {
  // An item with bytes is read from them; its file path is used only otherwise, so a source
  // carries one of the two.
  if (ItemImageDecoder::fromBytes(item)) return {};
  return QString::fromStdString(item.filePath.value_or(""));
}

}  // namespace

DecodedImageCache::DecodedImageCache(std::size_t budget, Budget unit)
    : entries_(budget, [unit](const Entry& e) { return weighEntry(unit, *e.image); }) {}

std::shared_ptr<DecodedImage> DecodedImageCache::find(const std::string& key,
                                                      const std::string& version) {
  auto known = entries_.get(key);
  // A stored entry with another version counts as a miss, so the caller decodes again.
  if (!known || known->version != version) return nullptr;
  return known->image;
}

void DecodedImageCache::put(const std::string& key, std::shared_ptr<DecodedImage> image,
                            const std::string& version) {
  entries_.put(key, Entry{version, std::move(image)});
}

DecodedImage DecodedImage::of(platform::BoundedImage image) {
  DecodedImage out;
  out.failed = image.outcome == platform::BoundedImage::Outcome::failed;
  out.tooLarge = image.tooLarge();
  out.size = image.size;
  out.image = std::move(image.image);
  return out;
}

QString DecodedImage::dimensions() const {
  // For example "1920 × 1080".
  return QString::number(size.width()) + QStringLiteral(" \u00d7 ") +
         QString::number(size.height());
}

namespace {

// The pool's decodings of all decoders: at most kConcurrentDecodes at once, so a list of many
// large pictures never holds more than that many budgets. UI thread only.
class DecodeQueue {
 public:
  struct Job {
    std::function<platform::BoundedImage()> work;
    ItemImageDecoder::Done done;
    std::weak_ptr<const void> alive;  // the decoder
  };

  void push(Job job) {
    waiting_.push_back(std::move(job));
    startWaiting();
  }
  int running() const { return running_; }
  int waiting() const { return int(waiting_.size()); }

 private:
  void startWaiting() {
    while (running_ < ItemImageDecoder::kConcurrentDecodes && !waiting_.empty()) {
      Job job = std::move(waiting_.front());
      waiting_.pop_front();
      // Jobs whose decoder is gone are dropped without running, and the loop moves on to the next.
      if (job.alive.expired()) continue;
      ++running_;
      // Capturing this relies on the queue being a function-local static that lives for the rest
      // of the program.
      QThreadPool::globalInstance()->start([this, job = std::move(job)]() mutable {
        platform::BoundedImage image = job.work();
        job.work = nullptr;  // lets the item go here, off the UI thread
        auto* app = QCoreApplication::instance();
        if (!app) return;
        // Queued to the application object's thread, the UI thread, where running_ drops and the
        // next waiting job starts. done runs only if the decoder still exists.
        QMetaObject::invokeMethod(
            app,
            [this, done = std::move(job.done), alive = std::move(job.alive),
             image = std::move(image)]() mutable {
              --running_;
              if (!alive.expired()) done(std::move(image));
              startWaiting();
            },
            Qt::QueuedConnection);
      });
    }
  }

  std::deque<Job> waiting_;
  int running_ = 0;
};

DecodeQueue& queue() {
  static DecodeQueue queue;
  return queue;
}

}  // namespace

ItemImageDecoder::ItemImageDecoder() : alive_(std::make_shared<Alive>()) {}

ItemImageDecoder::~ItemImageDecoder() = default;

bool ItemImageDecoder::fromBytes(const ClipboardItem& item) {
  return item.imageBytes && !item.imageBytes->empty();
}

platform::ImageSource ItemImageDecoder::sourceOf(const ClipboardItem& item) {
  return {bytesOf(item), filePathOf(item)};
}

int ItemImageDecoder::running() { return queue().running(); }

int ItemImageDecoder::waiting() { return queue().waiting(); }

std::optional<platform::BoundedImage> ItemImageDecoder::decode(std::shared_ptr<const void> holder,
                                                               const ClipboardItem& item,
                                                               platform::ImageRequest request,
                                                               Done done) {
  ++decodes_;
  if (fromBytes(item)) {
    const platform::ImageSource source = sourceOf(item);
    const platform::ImageHeader header = platform::inspectImage(source, request);
    // Nothing to decode (no picture, or too large), or little: answered now.
    const bool refused =
        header.format.isEmpty() || header.size.isEmpty() || header.cost > request.budget;
    // Only byte-backed items can be answered inline; items read from a file always go to the pool.
    if (refused || (item.imageBytes->size() <= kInlineBytes && header.cost <= kInlineCost))
      return platform::readImage(source, request);
  }

  // Only the holder crosses to the pool with the item; the answer comes back on the UI thread
  // and is dropped when this decoder is gone.
  const ClipboardItem* source = &item;
  // holder is captured beside the raw item pointer, so whatever it keeps alive lasts as long as
  // the job's work.
  queue().push({[holder = std::move(holder), source, request]() {
                  return platform::readImage(sourceOf(*source), request);
                },
                std::move(done), alive_});
  // No value means the answer comes later through done.
  return std::nullopt;
}

}  // namespace corvane
