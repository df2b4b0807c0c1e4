#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "corvane/core/utils/lru_cache.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "platform/image/bounded_image.h"

namespace corvane {

// A picture as a cache keeps it; a decoding on the pool fills it in when it ends.
struct DecodedImage {
  QImage image;           // null while decoding, when decoding failed or the picture is too large
  bool failed = false;    // the source could not be read or decoded
  bool tooLarge = false;  // beyond the decoding budget: shown as a placeholder with its size
  QSize size;             // the picture's own size, when its header gave one

  static DecodedImage of(platform::BoundedImage image);
  // "20000 × 20000", the placeholder's text.
  QString dimensions() const;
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

// Decodes items' pictures from their bytes (preferred) or their file, each at the size its user
// shows it (platform::readImage: a picture beyond the budget is not decoded). An in-memory
// picture's header is read at once: one too large is answered then, a small one decoded then;
// larger ones and files go to the thread pool, at most kConcurrentDecodes at a time for all
// decoders together (the rest wait in order), each answer queued back to the UI thread and
// dropped when its decoder is gone. The pool's job holds the item, so its bytes are read in place
// and never copied. UI thread only.
class ItemImageDecoder {
 public:
  // Above this many bytes, or this cost, an in-memory image is decoded off the UI thread.
  static constexpr std::size_t kInlineBytes = 48 * 1024;
  static constexpr qint64 kInlineCost = 4 * 1024 * 1024;
  // However many pictures a list asks for, their decodings hold at most this many budgets.
  static constexpr int kConcurrentDecodes = 2;

  // The outcome; on the UI thread.
  using Done = std::function<void(platform::BoundedImage)>;

  ItemImageDecoder();
  ~ItemImageDecoder();
  ItemImageDecoder(const ItemImageDecoder&) = delete;
  ItemImageDecoder& operator=(const ItemImageDecoder&) = delete;

  // Whether the item's picture comes from its bytes rather than its file path.
  static bool fromBytes(const ClipboardItem& item);
  // The item's bytes (without a copy: valid while the item is), else its file.
  static platform::ImageSource sourceOf(const ClipboardItem& item);

  // Decodes item's picture as asked. An answer known at once (too large, small) is returned;
  // otherwise nothing is returned and done gets it later. holder keeps item alive until the
  // decoding ends.
  std::optional<platform::BoundedImage> decode(std::shared_ptr<const void> holder,
                                               const ClipboardItem& item,
                                               platform::ImageRequest request, Done done);

  // How many decodings were asked for (for tests and benchmarks).
  int decodeCount() const { return decodes_; }
  // The pool's decodings running now and waiting, of all decoders (for tests).
  static int running();
  static int waiting();

 private:
  struct Alive {};

  int decodes_ = 0;
  std::shared_ptr<Alive> alive_;
};

}  // namespace corvane
