#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "corvane/core/utils/lru_cache.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

class QImageReader;

namespace corvane {

// A picture as a cache keeps it; a decoding on the pool fills it in when it ends.
struct DecodedImage {
  QImage image;         // null while decoding or when decoding failed
  bool failed = false;  // the source could not be read or decoded
};

// Decoded pictures by key, each tagged with the content version it was decoded from (an edited
// item is decoded again), the least recently used dropped past the budget. The budget counts
// entries, or KiB of pixels (a picture heavier than all of it is not kept). UI thread only.
class DecodedImageCache {
 public:
  enum class Budget { entries, kibibytes };

  DecodedImageCache(std::size_t budget, Budget unit);

  // The picture under key when it was decoded from that version, which becomes the newest;
  // null otherwise.
  std::shared_ptr<DecodedImage> find(const std::string& key, const std::string& version = {});
  // Weighed now: a picture counted in KiB is put once it is decoded.
  void put(const std::string& key, std::shared_ptr<DecodedImage> image,
           const std::string& version = {});
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string version;
    std::shared_ptr<DecodedImage> image;
  };
  LruCache<Entry> entries_;
};

// Decodes items' pictures from their bytes (preferred) or their file: small in-memory ones at
// once, larger ones and files on the thread pool, each answer queued back to the UI thread and
// dropped when the decoder is gone. The pool's job holds the item, so its bytes are read in place
// and never copied. Each user reads at the size it keeps (see Read). UI thread only.
class ItemImageDecoder {
 public:
  // Above this many bytes an in-memory image is decoded off the UI thread.
  static constexpr std::size_t kInlineBytes = 48 * 1024;

  // Sets the reader up and reads. Asking the reader for a scaled size means a large picture is
  // held whole only inside the reader, if at all. Runs on any thread.
  using Read = std::function<QImage(QImageReader&)>;
  // The picture, null when it could not be decoded; on the UI thread.
  using Done = std::function<void(QImage)>;

  ItemImageDecoder();
  ~ItemImageDecoder();
  ItemImageDecoder(const ItemImageDecoder&) = delete;
  ItemImageDecoder& operator=(const ItemImageDecoder&) = delete;

  // Whether the item's picture comes from its bytes rather than its file path.
  static bool fromBytes(const ClipboardItem& item);
  // Reads from bytes when there are any, else from the file; null without either.
  static QImage read(const QByteArray& bytes, const QString& filePath, const Read& read);

  // Decodes item's picture. A small in-memory one is returned at once; otherwise nothing is
  // returned and done gets it later. holder keeps item alive until the decoding ends.
  std::optional<QImage> decode(std::shared_ptr<const void> holder, const ClipboardItem& item,
                               Read read, Done done);

  // How many decodings were started (for tests and benchmarks).
  int decodeCount() const { return decodes_; }

 private:
  struct Alive {};

  int decodes_ = 0;
  std::shared_ptr<Alive> alive_;
};

}  // namespace corvane
